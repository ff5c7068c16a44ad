// The INI store's work copy as Windows sees it: a file or hard link at its
// name is moved out of the way and deleted, never written through; two stores on one file each read their
// own copy, and nothing is left behind under the name or beside it.
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "config/ini_records.h"
#include "../unit/ini_two_stores.h"

namespace {

class IniWorkCopyWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char base[MAX_PATH];
        ASSERT_NE(0u, GetTempPathA(MAX_PATH, base));
        dir_ = std::string(base) + "emberline_ini_" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(dir_.c_str(), nullptr);
        ini_ = dir_ + "\\emberline_mm.ini";
        work_ = dir_ + "\\emberline_mm.in~";
        Write(ini_, "[cstrike]\r\nDefaultWidth=12\r\n");
    }
    void TearDown() override {
        SetFileAttributesA(work_.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(work_.c_str());
        DeleteFileA(ini_.c_str());
        EXPECT_TRUE(RemoveDirectoryA(dir_.c_str())) << "something was left in the folder";
    }

    static void Write(const std::string& path, const char* text) {
        FILE* out = fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, out);
        fputs(text, out);
        fclose(out);
    }
    static std::string Read(const std::string& path) {
        std::string text;
        FILE* in = fopen(path.c_str(), "rb");
        if (!in)
            return "<missing>";
        for (int c; (c = fgetc(in)) != EOF;)
            text += static_cast<char>(c);
        fclose(in);
        return text;
    }
    static bool Exists(const std::string& path) {
        return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    // Volume and file index: the same for two handles only on the same file.
    static std::string FileIdOf(IniStore* store) {
        BY_HANDLE_FILE_INFORMATION info{};
        const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(store->workFile)));
        if (!GetFileInformationByHandle(handle, &info))
            return "<unknown>";
        return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) + ":" +
               std::to_string(info.nFileIndexLow);
    }
    static std::string Width(IniStore* store) {
        char buffer[32] = "";
        if (IniSelectSection(store, "cstrike") != 0 || IniSelectKey(store, "DefaultWidth") != 0 ||
            IniGetString(store, buffer, sizeof(buffer)) < 0)
            return "<none>";
        return buffer;
    }

    std::string dir_;
    std::string ini_;
    std::string work_;
};

TEST_F(IniWorkCopyWindowsTest, NameInTheWayIsRemovedNeverWrittenThrough) {
    const std::string config = dir_ + "\\server.cfg";
    const char* const kConfig = "hostname test\r\n";
    struct Row {
        const char* name;
        bool hardLink;  // else a stale regular file
    };
    for (const Row& row : {Row{"old regular file", false}, Row{"hard link to server.cfg", true}}) {
        SCOPED_TRACE(row.name);
        Write(config, kConfig);
        if (row.hardLink)
            ASSERT_TRUE(CreateHardLinkA(work_.c_str(), config.c_str(), nullptr));
        else
            Write(work_, "old work copy, much longer than the text of the file");
        IniStore* store = IniOpen(ini_.c_str(), "r", ";");
        ASSERT_NE(nullptr, store);
        EXPECT_EQ("12", Width(store));
        EXPECT_EQ(0, IniClose(store));
        EXPECT_FALSE(Exists(work_));
        EXPECT_EQ(kConfig, Read(config));
        EXPECT_EQ("[cstrike]\r\nDefaultWidth=12\r\n", Read(ini_));
        DeleteFileA(config.c_str());
    }
}

TEST_F(IniWorkCopyWindowsTest, TwoStoresOnOneFileEachReadTheirOwnCopy) {
    ini_test::TwoStoresChecks check;
    check.shareOneCopy = [](IniStore* first, IniStore* second) { return FileIdOf(first) == FileIdOf(second); };
    check.expectValuesRead = [](IniStore* store) { EXPECT_EQ("12", Width(store)); };
    check.workCopyExists = [&] { return Exists(work_); };
    ini_test::CheckTwoStoresOnOneFile(ini_, check);
}

// A file that cannot be deleted stays where it was and fails the open.
TEST_F(IniWorkCopyWindowsTest, ReadOnlyFileAtTheNameFailsTheOpen) {
    Write(work_, "keep me");
    ASSERT_TRUE(SetFileAttributesA(work_.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(nullptr, IniOpen(ini_.c_str(), "r", ";"));
    EXPECT_TRUE(Exists(work_));
}

}  // namespace
