// The INI check's steps: each one looks at the file, the store's records and
// what the loader made of every key, and adds report lines. A new check is
// one more function in kSteps.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "ini_check.h"

#include "client_widths.h"
#include "platform/platform.h"
#include "sprite_files.h"

namespace sim {

namespace {

const char* const kPartNames[3] = {"red", "green", "blue"};

std::string Trimmed(const std::string& text) {
    const char* blanks = " \t\n\v\f\r";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// "name=value" as the store holds them: the value without its comment.
std::string KeyText(const IniCheckInput& input, const IniKey& key) {
    return std::string(key.name) + "=" + Trimmed(input.text.substr(key.valueOffset, key.valueLength));
}

// The store ends a line at each of these bytes.
constexpr const char* kStoreLineEnds = "\n\r\f";

// Whether the byte at `i` ends a line as an editor numbers them: "\n", or a
// "\r" that no "\n" follows (files from old Macs). A form feed, which also
// ends the store's line, is shown inside the line.
bool EndsEditorLine(const std::string& text, size_t i) {
    return text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
}

// Whether one of the store's lines is the header of section `name`, read as
// the store reads it: after blanks and stray ']', a '[' and the name up to
// the first ']', trimmed.
bool IsHeaderOf(const std::string& line, const std::string& name) {
    const size_t open = line.find_first_not_of(" \t\v]");
    if (open == std::string::npos || line[open] != '[')
        return false;
    const size_t close = line.find(']', open + 1);
    return close != std::string::npos && Trimmed(line.substr(open + 1, close - open - 1)) == name;
}

void Add(IniCheckReport& report, int line, const std::string& text) {
    report.findings.push_back({line, text});
}

size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

bool Asked(const IniCheckInput& input, const std::string& key) {
    return input.heard.count(key) > 0;
}

// Why the loader never looks up `name`, in the words an admin needs. The
// keys it does look up are the ones it told the listener of.
std::string WhyNeverRead(const IniCheckInput& input, const std::string& name) {
    size_t digits = 0;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits])))
        ++digits;
    if (digits > 0 && digits < 10 && digits < name.size()) {
        const std::string suffix = name.substr(digits);
        const long id = std::stol(name.substr(0, digits));
        if (Asked(input, "0" + suffix)) {
            const std::string canonical = std::to_string(id) + suffix;
            if (id > kMaxWeaponId)
                return "weapon id " + std::to_string(id) + " is outside 0 to " + std::to_string(kMaxWeaponId) +
                       "; never read";
            if (canonical != name && Asked(input, canonical))
                return "a key the plug-in never reads; write " + canonical;
        }
    }
    for (const std::string& key : input.asked)
        if (EqualsIgnoringCase(key.c_str(), name.c_str()))
            return "a key the plug-in never reads; key names are case-sensitive: write " + key;
    const std::string* nearest = nullptr;
    size_t best = 3;  // at most two letters off
    for (const std::string& key : input.asked) {
        const size_t distance = EditDistance(name, key);
        if (distance < best) {
            best = distance;
            nearest = &key;
        }
    }
    if (nearest)
        return "a key the plug-in never reads (did you mean " + *nearest + "?)";
    return "a key the plug-in never reads";
}

// What became of a key that was looked up; empty when it is read as written.
std::vector<std::string> WhatBecameOf(const HeardKey& heard) {
    std::vector<std::string> notes;
    switch (heard.use) {
    case IniKeyUse::kNotPositive:
        notes.push_back("not a number greater than 0; the fallback " + std::to_string(heard.value) + " is used");
        break;
    case IniKeyUse::kCutToZero:
        notes.push_back("read as 0 (fractions are cut off)");
        break;
    case IniKeyUse::kNotFlag:
        notes.push_back("not 0, 1, true or false; 0 is used");
        break;
    case IniKeyUse::kMissing:
    case IniKeyUse::kUsed:
        break;
    }
    if (!heard.hasParts)
        return notes;
    // A part that is missing, 0 or no number over a default part of 0 is
    // 0 as written; over any other it takes that part.
    for (int part = 0; part < 3; ++part) {
        const IniKeyUse use = heard.partUse[part];
        if ((use == IniKeyUse::kNotPositive || use == IniKeyUse::kMissing) && heard.partValue[part] != 0)
            notes.push_back(std::string("the ") + kPartNames[part] + " part keeps the default's " +
                            std::to_string(heard.partValue[part]));
    }
    return notes;
}

// The section read for the folder, the others, and a header that differs
// from the wanted name in letter case only.
void CheckSections(const IniCheckInput& input, IniCheckReport& report) {
    if (input.read)
        report.sectionLine = SectionHeaderLine(input.text, input.section);
    for (const IniSection* s = input.store->firstSection; s; s = s->nextSection) {
        const std::string name = s->name;
        if (name.empty() || s == input.read)
            continue;
        const int line = SectionHeaderLine(input.text, name);
        report.otherSections.push_back("[" + name + "] (line " + std::to_string(line) + ")");
        const std::string never = "[" + name + "] is never read for '" + input.gameDir + "': ";
        if (EqualsIgnoringCase(name.c_str(), input.section.c_str()))
            Add(report, line, never + "section names are case-sensitive; write [" + input.section + "]");
        else if (EqualsIgnoringCase(name.c_str(), input.gameDir.c_str()))
            Add(report, line, never + "this folder reads [" + input.section + "]");
    }
}

void CheckKeysBeforeSections(const IniCheckInput& input, IniCheckReport& report) {
    const IniSection* first = input.store->firstSection;
    if (!first || first->name[0] != '\0')
        return;
    for (const IniKey* k = first->firstKey; k; k = k->nextKey)
        Add(report, LineOfOffset(input.text, k->valueOffset),
            KeyText(input, *k) + ": stands before any [section]; never read");
}

void CheckSectionKeys(const IniCheckInput& input, IniCheckReport& report) {
    if (!input.read)
        return;
    for (const IniKey* k = input.read->firstKey; k; k = k->nextKey) {
        const int line = LineOfOffset(input.text, k->valueOffset);
        const auto heard = input.heard.find(k->name);
        if (heard == input.heard.end()) {
            Add(report, line, KeyText(input, *k) + ": " + WhyNeverRead(input, k->name));
            continue;
        }
        for (const std::string& note : WhatBecameOf(heard->second))
            Add(report, line, KeyText(input, *k) + ": " + note);
    }
}

// A beam a client would draw thinner than half a unit, or whose scale would
// wrap, at the server's emberline_beamsize; on the line of the weapon's width
// key, or the section's header when the width is the section's default.
void CheckBeamWidths(const IniCheckInput& input, IniCheckReport& report) {
    for (const WeaponRow& weapon : input.weapons) {
        const std::string warning = BeamWidthWarning(weapon.id, weapon.width, input.beamSize);
        if (warning.empty())
            continue;
        int line = report.sectionLine;
        const std::string key = std::to_string(weapon.id) + "_width";
        for (const IniKey* k = input.read ? input.read->firstKey : nullptr; k; k = k->nextKey)
            if (key == k->name)
                line = LineOfOffset(input.text, k->valueOffset);
        report.beams.push_back({line, warning});
    }
}

const IniCheckStep kSteps[] = {
    &CheckSections,
    &CheckKeysBeforeSections,
    &CheckSectionKeys,
    &CheckBeamWidths,
};

}  // namespace

void AddIniFindings(const IniCheckInput& input, IniCheckReport& report) {
    for (IniCheckStep step : kSteps)
        step(input, report);
    std::stable_sort(report.findings.begin(), report.findings.end(),
                     [](const IniFinding& a, const IniFinding& b) { return a.line < b.line; });
}

int LineOfOffset(const std::string& text, uint32_t offset) {
    const size_t end = std::min<size_t>(offset, text.size());
    int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
    for (size_t cr = text.find('\r'); cr < end; cr = text.find('\r', cr + 1))
        if (EndsEditorLine(text, cr))
            ++line;
    return line;
}

int SectionHeaderLine(const std::string& text, const std::string& name) {
    // The store reads nothing after a Ctrl-Z.
    const size_t length = std::min(text.find('\x1a'), text.size());
    int line = 1;
    size_t start = 0;
    while (start <= length) {
        size_t end = text.find_first_of(kStoreLineEnds, start);
        if (end == std::string::npos || end > length)
            end = length;
        if (IsHeaderOf(text.substr(start, end - start), name))
            return line;
        if (end < length && EndsEditorLine(text, end))
            ++line;
        start = end + 1;
    }
    return 0;
}

std::vector<std::string> SpriteReport(const std::string& gameDirPath) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(gameDirPath, ec))
        return {"not looked for: '" + gameDirPath + "' is no folder here; give the game folder's path to check them"};
    // The engine finds a mod's file in the base game's folder too.
    const fs::path base = fs::absolute(gameDirPath, ec).lexically_normal().parent_path() / "valve";
    const std::vector<std::string> inMod = MissingSprites(gameDirPath);
    const std::vector<std::string> inBase = MissingSprites(base.string());
    std::vector<std::string> lines;
    for (const char* sprite : {kBeamSprite, kDotSprite}) {
        const auto missing = [sprite](const std::vector<std::string>& list) {
            return std::find(list.begin(), list.end(), sprite) != list.end();
        };
        if (!missing(inMod))
            lines.push_back(std::string(sprite) + ": found in '" + gameDirPath + "'");
        else if (!missing(inBase))
            lines.push_back(std::string(sprite) + ": found in '" + base.string() + "'");
        else
            lines.push_back(std::string(sprite) + ": MISSING; a real server ends the map when the plug-in precaches it");
    }
    return lines;
}

std::string GameFolderName(const std::string& gameDir) {
    if (gameDir.empty())
        return "";
    // "." and "../cstrike/" name a folder too: its name is what counts.
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(gameDir, ec).lexically_normal();
    if (!path.has_filename())
        path = path.parent_path();
    return path.filename().string();
}

}  // namespace sim
