// Shared by the INI store tests: a temporary folder for fixture files, and
// OpenChecked, which every case goes through so that each open and close is
// checked to leave the file byte-for-byte as it was and no work copy behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "config/ini_records.h"
#include "config/ini_store.h"

namespace ini_test {

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

inline std::string WorkCopyOf(const std::string& path) {
    std::string work = path;
    work.back() = '~';
    return work;
}

// The text the parser copies: everything before the first Ctrl-Z.
inline std::string TextOf(const std::string& bytes) {
    return bytes.substr(0, bytes.find('\x1A'));
}

// Raw bytes of a key's value, straight from the work copy.
inline std::string RawValue(IniStore* store, const IniKey* key) {
    std::string value(key->valueLength, '\0');
    if (key->valueLength == 0)
        return value;
    EXPECT_EQ(0, fseek(store->workFile, static_cast<long>(key->valueOffset), SEEK_SET));
    EXPECT_EQ(key->valueLength, fread(&value[0], 1, key->valueLength, store->workFile));
    return value;
}

// The whole index as one line: "[] k='1' [a] x='raw value'". Also checks
// that the back links agree with the forward ones.
inline std::string Dump(IniStore* store) {
    std::string out;
    const IniSection* prevSection = nullptr;
    for (const IniSection* s = store->firstSection; s; s = s->nextSection) {
        EXPECT_EQ(prevSection, s->prevSection);
        EXPECT_EQ(IniHash(s->name), s->hash);
        if (!out.empty())
            out += ' ';
        out += '[';
        out += s->name;
        out += ']';
        const IniKey* prevKey = nullptr;
        for (const IniKey* k = s->firstKey; k; k = k->nextKey) {
            EXPECT_EQ(prevKey, k->prevKey);
            EXPECT_EQ(IniHash(k->name), k->hash);
            out += ' ';
            out += k->name;
            out += "='";
            out += RawValue(store, k);
            out += '\'';
            prevKey = k;
        }
        EXPECT_EQ(prevKey, s->lastKey);
        prevSection = s;
    }
    EXPECT_EQ(prevSection, store->lastSection);
    return out;
}

class IniTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "ini_test_XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(&pattern[0]));
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    std::string PathOf(const std::string& name) const { return dir_ + "/" + name; }

    std::string Fixture(const std::string& bytes, const std::string& name = "test.ini") {
        const std::string path = PathOf(name);
        WriteAll(path, bytes);
        return path;
    }

    // Opens the file, checks that the work copy holds the text while the
    // store is open, runs `body` (with null when the open failed), closes,
    // and checks that the file is unchanged and no work copy is left.
    // Returns whether the open succeeded.
    bool OpenChecked(const std::string& path, const std::function<void(IniStore*)>& body = nullptr,
                     const char* marker = ";", const char* mode = "r") {
        const bool existed = Exists(path);
        const std::string before = existed ? ReadAll(path) : std::string();
        const std::string work = WorkCopyOf(path);
        const bool workExisted = Exists(work);

        IniStore* store = IniOpen(path.c_str(), mode, marker);
        if (store) {
            EXPECT_TRUE(Exists(work)) << "no work copy while open";
            EXPECT_TRUE(ReadAll(work) == TextOf(before)) << "work copy differs from the text";
        } else if (!workExisted) {
            EXPECT_FALSE(Exists(work)) << "failed open left a work copy";
        }
        if (body)
            body(store);
        if (store) {
            EXPECT_EQ(0, IniClose(store));
        }

        EXPECT_EQ(existed, Exists(path));
        if (existed) {
            EXPECT_TRUE(ReadAll(path) == before) << "the file was changed";
        }
        if (store || !workExisted) {
            EXPECT_FALSE(Exists(work)) << "work copy left behind";
        }
        return store != nullptr;
    }

    // The index of `bytes` parsed with `marker`, or "<open failed>".
    std::string IndexOf(const std::string& bytes, const char* marker = ";") {
        std::string dump = "<open failed>";
        OpenChecked(Fixture(bytes), [&](IniStore* s) { if (s) dump = Dump(s); }, marker);
        return dump;
    }

    std::string dir_;
};

}  // namespace ini_test
