// The INI store fed arbitrary bytes as a file, then driven by a sequence of
// selections, typed reads and list operations decoded from the rest of the
// input.
//
// Input: two bytes of file length (little-endian), the file's bytes, one byte
// of open options, then operations of one code byte and their arguments
// (see RunOperation).
//
// Checked for every input: no crash or undefined behaviour (the sanitizers),
// the work copy exists exactly while the store is open, the file is
// unchanged afterwards, no file descriptor and no memory is left behind
// (libFuzzer's per-input leak check), and each reader keeps its promises:
// string lengths within the buffer, doubles finite, booleans 0 or 1, failed
// reads leave their target alone.
#include <dirent.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "byte_reader.h"
#include "config/ini_store.h"

namespace {

// A section with hundreds of thousands of keys opens slowly by design; the
// store's behaviour does not change with size beyond this.
constexpr size_t kMaxFileSize = 64 * 1024;
constexpr int kMaxOperations = 512;

std::string g_dir;
std::string g_path;
std::string g_workPath;

[[noreturn]] void Fail(const char* what) {
    fprintf(stderr, "fuzz_ini_store: invariant broken: %s\n", what);
    abort();
}

void Check(bool ok, const char* what) {
    if (!ok)
        Fail(what);
}

bool Exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

std::string ReadFile(const std::string& path) {
    std::string out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0)
        out.append(buffer, n);
    fclose(f);
    return out;
}

void WriteFile(const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "wb");
    Check(f != nullptr, "cannot write the input file");
    if (!text.empty())
        Check(fwrite(text.data(), 1, text.size(), f) == text.size(), "short write of the input file");
    fclose(f);
}

int OpenDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d))
            ++n;
        closedir(d);
    }
    return n;
}

// Names worth asking for: what the file itself seems to name (section
// headers and the left side of '='), taken crudely and also untrimmed, so
// that most selections hit and the rest test near misses.
std::vector<std::string> CandidateNames(const std::string& text) {
    std::vector<std::string> names = {"", "standard(valve,gearbox,etc)", "cstrike", "DefaultColor", "1_rgb"};
    size_t start = 0;
    while (start <= text.size() && names.size() < 256) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        size_t open = line.find('[');
        size_t close = line.find(']');
        if (open != std::string::npos && close != std::string::npos && close > open)
            names.push_back(line.substr(open + 1, close - open - 1));
        size_t eq = line.find('=');
        if (eq != std::string::npos) {
            std::string key = line.substr(0, eq);
            names.push_back(key);
            size_t a = key.find_first_not_of(" \t\r\v\f");
            size_t b = key.find_last_not_of(" \t\r\v\f");
            if (a != std::string::npos)
                names.push_back(key.substr(a, b - a + 1));
        }
        start = end + 1;
    }
    return names;
}

std::string PickName(fuzz::ByteReader& in, const std::vector<std::string>& names) {
    uint8_t how = in.Byte();
    if (how & 0x80)
        return in.ShortText();
    return names[how % names.size()];
}

const char* PickSeparators(fuzz::ByteReader& in, std::string& storage) {
    static const char* const kChoices[] = {":,", ",", " ", ":", "", ";", " \t,", "=["};
    uint8_t how = in.Byte();
    if (how == 0xFF)
        return nullptr;
    if (how & 0x80) {
        storage = in.ShortText();
        return storage.c_str();  // a NUL inside simply ends the text
    }
    return kChoices[how % 8];
}

void RunOperation(IniStore* store, fuzz::ByteReader& in, const std::vector<std::string>& names) {
    switch (in.Byte() % 11) {
    case 0: {
        std::string name = PickName(in, names);
        int r = IniSelectSection(store, name.c_str());
        Check(r == 0 || r == -1, "IniSelectSection result");
        break;
    }
    case 1: {
        std::string name = PickName(in, names);
        int r = IniSelectKey(store, name.c_str());
        Check(r == 0 || r == -1, "IniSelectKey result");
        break;
    }
    case 2: {
        // A buffer of exactly the size passed, so a write past it is caught.
        uint32_t size = in.Byte();
        if (size == 0xFF)
            size = 70000;
        std::vector<char> buffer(size ? size : 1, '\x5A');
        int r = IniGetString(store, buffer.data(), size);
        if (size == 0) {
            Check(r == -1, "IniGetString with size 0 succeeded");
            break;
        }
        Check(r >= -1 && r <= static_cast<int>(size) - 1, "IniGetString length beyond the buffer");
        if (r >= 0)
            Check(memchr(buffer.data(), '\0', size) != nullptr &&
                      strlen(buffer.data()) <= static_cast<size_t>(r),
                  "IniGetString text not terminated within its length");
        break;
    }
    case 3: {
        int32_t value = 0x1234567;
        int r = IniGetInt(store, &value);
        Check(r == 0 || r == -1, "IniGetInt result");
        if (r != 0)
            Check(value == 0x1234567, "failed IniGetInt changed its target");
        break;
    }
    case 4: {
        double value = -12345.25;
        int r = IniGetDouble(store, &value);
        Check(r == 0 || r == -1, "IniGetDouble result");
        if (r != 0)
            Check(value == -12345.25, "failed IniGetDouble changed its target");
        Check(std::isfinite(value), "IniGetDouble gave a value that is not finite");
        break;
    }
    case 5: {
        int32_t value = 7;
        int r = IniGetBool(store, &value);
        Check(r == 0 || r == -1, "IniGetBool result");
        Check(r == 0 ? (value == 0 || value == 1) : value == 7, "IniGetBool target");
        break;
    }
    case 6: {
        std::string storage;
        int r = IniSetListSeparators(store, PickSeparators(in, storage));
        Check(r == 0, "IniSetListSeparators failed");
        break;
    }
    case 7: {
        int r = IniListCount(store);
        Check(r >= -1, "IniListCount result");
        break;
    }
    case 8: {
        uint32_t element = in.Byte();
        if (element >= 0xF0)
            element = 0xFFFFFFF0u | (element & 0xF);
        int r = IniListSelect(store, element);
        Check(r == 0 || r == -1, "IniListSelect result");
        break;
    }
    case 9: {
        // Null handles and outputs are refused, never read through.
        char buffer[8];
        int32_t i = 0;
        double d = 0;
        Check(IniGetString(store, nullptr, 8) == -1 && IniGetString(nullptr, buffer, sizeof(buffer)) == -1,
              "IniGetString accepted a null");
        Check(IniGetInt(store, nullptr) == -1 && IniGetInt(nullptr, &i) == -1, "IniGetInt accepted a null");
        Check(IniGetDouble(store, nullptr) == -1 && IniGetDouble(nullptr, &d) == -1,
              "IniGetDouble accepted a null");
        Check(IniGetBool(store, nullptr) == -1 && IniGetBool(nullptr, &i) == -1, "IniGetBool accepted a null");
        Check(IniSelectSection(store, nullptr) == -1 && IniSelectKey(store, nullptr) == -1,
              "selection accepted a null name");
        Check(IniListCount(nullptr) == -1 && IniListSelect(nullptr, 0) == -1, "list call accepted a null");
        break;
    }
    default: {
        std::string text = in.ShortText();
        std::string trimmed = text;
        IniTrim(&trimmed[0]);
        Check(strlen(trimmed.c_str()) <= strlen(text.c_str()), "IniTrim made a text longer");
        Check(IniHash("") == 0 && IniHash(nullptr) == 0, "IniHash of no name is not 0");
        (void)IniHash(text.c_str());
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/emberline-fuzz-ini-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) {
        perror("mkdtemp");
        abort();
    }
    g_dir = dir;
    g_path = g_dir + "/emberline_mm.ini";
    g_workPath = g_dir + "/emberline_mm.in~";
    // The folder goes when the run ends; libFuzzer leaves by exit().
    atexit([] {
        unlink(g_path.c_str());
        unlink(g_workPath.c_str());
        rmdir(g_dir.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ByteReader in(data, size);
    const size_t length = in.U16();
    std::string text = in.Bytes(length < kMaxFileSize ? length : kMaxFileSize);
    const uint8_t options = in.Byte();

    // Options: bit 0-1 the mode, bit 2 "no file at all", bits 3-5 the
    // comment marker.
    static const char* const kModes[] = {"r", "a", "w", "x"};
    static const char* const kMarkers[] = {";", "#", "", nullptr, "//", ";;", "=", "["};
    const char* mode = kModes[options & 3];
    const bool missing = (options & 4) != 0;
    const char* marker = kMarkers[(options >> 3) & 7];

    unlink(g_workPath.c_str());
    if (missing)
        unlink(g_path.c_str());
    else
        WriteFile(g_path, text);
    const int descriptors = OpenDescriptors();

    IniStore* store = IniOpen(g_path.c_str(), mode, marker);
    if (!store) {
        Check(!Exists(g_workPath), "a failed open left its work copy");
        Check(OpenDescriptors() == descriptors, "a failed open left a file open");
        if (missing)
            Check(!Exists(g_path) || (mode[0] == 'w' && ReadFile(g_path).empty()), "a failed open made a file");
        else
            Check(ReadFile(g_path) == text, "a failed open changed the file");
        return 0;
    }
    Check(!missing || mode[0] == 'w', "a missing file opened in a mode that needs it");
    Check(Exists(g_workPath), "an open store has no work copy");

    const std::vector<std::string> names = CandidateNames(text);
    for (int i = 0; i < kMaxOperations && !in.done(); ++i)
        RunOperation(store, in, names);

    Check(IniClose(store) == 0, "IniClose failed");
    Check(!Exists(g_workPath), "the work copy is left after close");
    Check(OpenDescriptors() == descriptors, "a file descriptor is left open after close");
    Check(ReadFile(g_path) == (missing ? std::string() : text), "the file changed");
    return 0;
}
