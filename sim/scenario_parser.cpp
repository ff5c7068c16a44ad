/*
 * Parses scenario text line by line: Run feeds Line, which splits the words, drops a closing
 * comment and picks a handler by the first word. Handlers read the current line from words_, text_
 * and line_, and fill scenario_ or lists of references kept with their line numbers. A line may
 * name a player or map that is defined further down, so such references are resolved in Finish,
 * after the last line. A false from a handler goes straight up to Run, which builds the error from
 * the line and text that Fail recorded.
 */
#include "scenario_parser.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "file_text.h"
#include "scenario_reader.h"

namespace sim {

namespace {

namespace fs = std::filesystem;

// A name's position is its mode number, so "texture" is 2 and "additive" is 5. ParseRenderMode and
// RenderModeName both use a fixed count of six, which must change along with this list.
const char* const kRenderModeNames[] = {"normal", "color", "texture", "glow", "alpha", "additive"};

// Lines that take the rest of the line as free text keep '#' in it: a chat
// line may well hold one.
bool TakesText(const std::vector<std::string>& words) {
    if (words.empty())
        return false;
    if (words[0] == "title")
        return true;
    // In 'at 5 say go #1' the third word is "say", so "#1" stays part of the message; an 'at' line
    // with another third word may close with a comment. The size test must come before words[2] is
    // read.
    return words[0] == "at" && words.size() >= 3 &&
           (words[2] == "say" || words[2] == "say_team" || words[2] == "command");
}

std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

}  // namespace

// '\r' counts as blank because getline leaves it at the end of each line of a file with Windows
// line ends.
std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The text after the first `count` words of the line.
std::string RestAfterWords(const std::string& line, size_t count) {
    // Each pass skips the blanks before a word and then the word itself. With count 3, 'at 5 say
    // hi  there' gives "hi  there": the inner spacing survives, which joining words_ again would
    // lose. A line with no more than `count` words gives an empty string.
    size_t pos = 0;
    for (size_t i = 0; i < count; ++i) {
        pos = line.find_first_not_of(" \t", pos);
        if (pos == std::string::npos)
            return std::string();
        pos = line.find_first_of(" \t", pos);
        if (pos == std::string::npos)
            return std::string();
    }
    return Trim(line.substr(pos));
}

ScenarioReader::ScenarioReader(const std::string& fileName, const std::string& baseDir)
    : file_(fileName), baseDir_(baseDir) {
    scenario_.file = fileName;
}

// Good for one call per reader: success moves scenario_ out, and a fault leaves it partly filled.
ParseResult ScenarioReader::Run(const std::string& text) {
    ParseResult result;
    // Editors on Windows like to start a text file with a byte order mark.
    const bool bom = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
    // The mark is three bytes long. Left in, it would stick to the first word, and a first line
    // starting with 'title' would fail as an unknown key.
    std::istringstream in(bom ? text.substr(3) : text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        if (!Line(raw, number))
            return Failed();
    }
    // Finish has no current line, so a fault of the file as a whole, such as a missing map, is
    // reported at the last line read.
    lastLine_ = number;
    if (!Finish())
        return Failed();
    result.ok = true;
    result.scenario = std::move(scenario_);
    return result;
}

// Builds a fresh result, so `ok` stays false and the half-read scenario is not handed out.
ParseResult ScenarioReader::Failed() {
    ParseResult result;
    result.error = file_ + ":" + std::to_string(faultLine_) + ": " + fault_;
    return result;
}

bool ScenarioReader::Fail(int line, const std::string& what) {
    faultLine_ = line;
    fault_ = what;
    return false;
}

bool ScenarioReader::Line(const std::string& raw, int number) {
    // Set before any handler runs, because they pass line_ to Fail and store it with their
    // references.
    line_ = number;
    std::string text = Trim(raw);
    if (text.empty() || text[0] == '#')
        return true;
    words_ = SplitWords(text);
    if (!TakesText(words_)) {
        // A comment may close any other line.
        for (size_t i = 0; i < words_.size(); ++i)
            if (words_[i][0] == '#') {
                // Only a word that begins with '#' opens a comment: 'panels 1 # 2' is cut to two
                // words, but 'gamedir a#b' keeps its name whole.
                words_.resize(i);
                break;
            }
    }
    // Unlike words_, this still holds a closing comment, so only handlers of free-text lines can
    // take the rest of the line from it.
    text_ = text;
    const std::string& key = words_[0];
    if (key == "title")
        return Title();
    if (key == "gamedir")
        return GameDir();
    if (key == "ini")
        return Ini();
    if (key == "duration")
        return Seconds("duration", 0.0, false, &scenario_.duration);
    if (key == "frametime")
        return FrameTime();
    if (key == "cvar")
        return Cvar();
    if (key == "panels")
        return Panels();
    if (key == "picture")
        return Seconds("picture", 0.0, true, &scenario_.pictureTime);
    if (key == "map")
        return Map();
    if (key == "worldkey" || key == "wall" || key == "floor" || key == "window" || key == "brush" ||
        key == "entity")
        return MapLine(key);
    if (key == "player" || key == "bot")
        return Player(key == "bot");
    if (key == "aim")
        return Aim();
    if (key == "walk")
        return Walk();
    if (key == "at")
        return At();
    return Fail(line_, "unknown key '" + key +
                           "'; expected title, gamedir, ini, duration, frametime, cvar, panels, picture, map, "
                           "worldkey, wall, floor, window, brush, entity, player, bot, aim, walk or at");
}

// --- settings ---

bool ScenarioReader::Title() {
    scenario_.title = RestAfterWords(text_, 1);
    if (scenario_.title.empty())
        return Fail(line_, "expected 'title TEXT'");
    return true;
}

bool ScenarioReader::GameDir() {
    if (!Count(1, 1, "NAME"))
        return false;
    scenario_.gameDir = words_[1];
    return true;
}

bool ScenarioReader::Ini() {
    if (!Count(1, 2, "PATH [addons|gamedir]' or 'ini none"))
        return false;
    // "none" is a reserved word here; a file of that name can still be given as './none'.
    if (words_[1] == "none") {
        if (words_.size() != 2)
            return Fail(line_, "expected nothing after 'ini none'");
        scenario_.iniPlace = IniPlace::kNone;
        scenario_.iniPath.clear();
        return true;
    }
    scenario_.iniPlace = IniPlace::kAddons;
    if (words_.size() == 3) {
        if (words_[2] == "gamedir")
            scenario_.iniPlace = IniPlace::kGameDir;
        else if (words_[2] != "addons")
            return Fail(line_, "expected 'addons' or 'gamedir' after the INI path, got '" + words_[2] + "'");
    }
    // A relative path is joined to the scenario's folder, not the working directory: with base
    // /a/b, '../c.ini' becomes /a/c.ini. It is stored absolute because the run changes its working
    // directory before it reads the file.
    fs::path path(words_[1]);
    if (path.is_relative())
        path = fs::path(baseDir_) / path;
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec).lexically_normal();
    // Opened only to test it, so that a bad path is reported against this scenario line; the run
    // reads the contents later.
    std::ifstream probe(absolute, std::ios::binary);
    if (ec || !probe)
        return Fail(line_, "expected a readable INI file, cannot open '" + absolute.string() + "'");
    scenario_.iniPath = absolute.string();
    return true;
}

// `least` itself passes only with zeroAllowed: 'picture 0' is accepted and 'duration 0' refused.
// The messages speak of 0, so they fit a `least` of 0. `out` is written only when every check has
// passed.
bool ScenarioReader::Seconds(const char* what, double least, bool zeroAllowed, double* out) {
    if (!Count(1, 1, "SECONDS"))
        return false;
    double value = 0.0;
    if (!Number(words_[1], std::string("the ") + what, &value))
        return false;
    if (value < least || (!zeroAllowed && value <= least))
        return Fail(line_, std::string("expected ") + (zeroAllowed ? "0 seconds or more" : "more than 0 seconds") +
                               " for the " + what + ", got '" + words_[1] + "'");
    if (value > 3600.0)
        return Fail(line_, std::string("expected at most 3600 seconds for the ") + what + ", got '" + words_[1] + "'");
    *out = value;
    return true;
}

bool ScenarioReader::FrameTime() {
    if (!Count(1, 1, "SECONDS"))
        return false;
    double value = 0.0;
    if (!Number(words_[1], "the frame time", &value))
        return false;
    // Both ends are allowed, which gives 10 to 1000 frames per simulated second. The lower bound
    // also keeps zero out of the runner's divisions by the frame time.
    if (value < 0.001 || value > 0.1)
        return Fail(line_, "expected a frame time from 0.001 to 0.1 seconds, got '" + words_[1] + "'");
    scenario_.frametime = value;
    return true;
}

bool ScenarioReader::Cvar() {
    if (!Count(2, 2, "NAME VALUE"))
        return false;
    scenario_.cvars.push_back({words_[1], words_[2]});
    return true;
}

bool ScenarioReader::Panels() {
    if (words_.size() < 2)
        return Fail(line_, "expected 'panels N [N...]'");
    // Several 'panels' lines add up. Each number gets its own entry in panelLines_, and the two
    // lists must stay the same length because Finish looks up the line by the panel's index.
    for (size_t i = 1; i < words_.size(); ++i) {
        int n = 0;
        if (!PlayerNumber(words_[i], &n))
            return false;
        scenario_.panels.push_back(n);
        panelLines_.push_back(line_);
    }
    return true;
}

// --- checks that need the whole file ---

bool ScenarioReader::UnknownPlayer(const Reference& ref) {
    return Fail(ref.line, "expected a player defined by a 'player' or 'bot' line, got " + std::to_string(ref.player));
}

template <typename Key>
bool ScenarioReader::GiveToPlayers(const std::vector<std::pair<Reference, Key>>& keys,
                                   std::vector<Key> PlayerDef::*list) {
    // The member pointer lets one body serve both aim and walk keys. Keys are handed out in file
    // order first, which the stable sort below then keeps among keys of equal time.
    for (const auto& key : keys) {
        PlayerDef* p = scenario_.FindPlayer(key.first.player);
        if (!p)
            return UnknownPlayer(key.first);
        (p->*list).push_back(key.second);
    }
    for (PlayerDef& p : scenario_.players)
        std::stable_sort((p.*list).begin(), (p.*list).end(),
                         [](const Key& a, const Key& b) { return a.time < b.time; });
    return true;
}

// Runs once all lines are in and stops at the first bad reference it meets in the order of these
// checks, which need not be the one highest up in the file.
bool ScenarioReader::Finish() {
    if (scenario_.maps.empty())
        return Fail(lastLine_, "expected at least one 'map NAME' line");
    for (const auto& ref : playerRefs_)
        if (!scenario_.FindPlayer(ref.player))
            return UnknownPlayer(ref);
    if (!GiveToPlayers(aims_, &PlayerDef::aim) || !GiveToPlayers(walks_, &PlayerDef::walk))
        return false;
    for (const auto& ref : mapRefs_)
        if (!scenario_.FindMap(ref.first))
            return Fail(ref.second, "expected a map defined by a 'map' line, got '" + ref.first + "'");
    for (size_t i = 0; i < scenario_.panels.size(); ++i) {
        const PlayerDef* p = scenario_.FindPlayer(scenario_.panels[i]);
        if (!p)
            return Fail(panelLines_[i], "expected a player defined by a 'player' line, got " +
                                            std::to_string(scenario_.panels[i]));
        if (p->bot)
            return Fail(panelLines_[i], "expected a human player for a panel (bots receive no updates), got " +
                                            std::to_string(p->index));
    }
    // The runner walks the events with a single forward index, so they must be in time order. The
    // stable sort lets two events at the same time happen in file order.
    std::stable_sort(scenario_.events.begin(), scenario_.events.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    return true;
}

int ParseRenderMode(const std::string& word) {
    for (int i = 0; i < 6; ++i)
        if (word == kRenderModeNames[i])
            return i;
    // Only a single digit counts as a number, so "2" gives 2 while "02" and "6" give -1.
    if (word.size() == 1 && word[0] >= '0' && word[0] <= '5')
        return word[0] - '0';
    return -1;
}

const char* RenderModeName(int mode) {
    return mode >= 0 && mode < 6 ? kRenderModeNames[mode] : "unknown";
}

ParseResult ParseScenarioText(const std::string& text, const std::string& fileName, const std::string& baseDir) {
    return ScenarioReader(fileName, baseDir).Run(text);
}

ParseResult ParseScenarioFile(const std::string& path) {
    std::string text;
    // No line has been read yet, so this message carries the path alone, without a line number.
    if (!ReadFileText(path, &text)) {
        ParseResult result;
        result.error = path + ": cannot open the scenario file";
        return result;
    }
    std::error_code ec;
    // Made absolute so that a bare file name still yields a real folder; the parent of 'cs.scn' on
    // its own would be an empty path.
    fs::path base = fs::absolute(fs::path(path), ec).parent_path();
    return ParseScenarioText(text, path, base.string());
}

}  // namespace sim
