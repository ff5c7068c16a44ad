// The work copy beside the file: whatever stands at its name beforehand is
// removed and never followed, close removes only the store's own copy, and
// two stores (or two server processes run from one install) on the same file
// each read their own copy.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ini_test_support.h"
#include "ini_two_stores.h"

namespace {

using ini_test::Exists;
using ini_test::IniTest;
using ini_test::ReadAll;
using ini_test::WorkCopyOf;
using ini_test::WriteAll;

const char kServerConfig[] = "hostname \"Emberline test\"\nrcon_password secret\n";

// "" when the key is missing or empty.
std::string ValueOf(IniStore* store, const std::string& section, const std::string& key) {
    char buffer[1024];
    buffer[0] = '\0';
    if (IniSelectSection(store, section.c_str()) != 0 || IniSelectKey(store, key.c_str()) != 0 ||
        IniGetString(store, buffer, sizeof(buffer)) < 0)
        return std::string();
    return buffer;
}

// The name is a regular file of this store's own, linked nowhere else.
void ExpectOwnCopy(IniStore* store, const std::string& work) {
    struct stat there {};
    struct stat mine {};
    ASSERT_EQ(0, lstat(work.c_str(), &there));
    ASSERT_EQ(0, fstat(fileno(store->workFile), &mine));
    EXPECT_TRUE(S_ISREG(there.st_mode));
    EXPECT_EQ(1u, static_cast<unsigned>(there.st_nlink));
    EXPECT_EQ(mine.st_dev, there.st_dev);
    EXPECT_EQ(mine.st_ino, there.st_ino);
}

const char kIniText[] = "[cstrike]\nDefaultWidth=12\nDefaultColor=255:0:0\n";

class IniWorkCopyTest : public IniTest {
protected:
    // The plug-in's own layout: the INI two folders below the server folder,
    // where server.cfg lies.
    void SetUp() override {
        IniTest::SetUp();
        std::filesystem::create_directories(PathOf("addons/emberline"));
        ini_ = PathOf("addons/emberline/emberline_mm.ini");
        work_ = WorkCopyOf(ini_);
        config_ = PathOf("server.cfg");
        Reset();
    }

    // Both files as they were, nothing at the work copy's name.
    void Reset() {
        std::error_code ec;
        std::filesystem::remove(work_, ec);
        WriteAll(ini_, kIniText);
        WriteAll(config_, kServerConfig);
    }

    void ExpectValuesRead(IniStore* store) {
        EXPECT_EQ("12", ValueOf(store, "cstrike", "DefaultWidth"));
        EXPECT_EQ("255:0:0", ValueOf(store, "cstrike", "DefaultColor"));
    }

    std::string ini_;
    std::string work_;
    std::string config_;
};

TEST_F(IniWorkCopyTest, NameInTheWayIsRemovedNeverFollowed) {
    struct Row {
        const char* name;
        std::function<void()> place;  // puts something at the work copy's name
        std::string untouched;        // a file that must keep its bytes ("" none)
        std::string missing;          // a file that must not come into being ("" none)
    };
    const std::string folder = PathOf("maps");
    std::filesystem::create_directories(folder);
    WriteAll(folder + "/de_dust.bsp", "map");
    const Row rows[] = {
        {"old regular file", [&] { WriteAll(work_, "old work copy, much longer than the text of the file"); },
         "", ""},
        {"link to the server config", [&] { std::filesystem::create_symlink("../../server.cfg", work_); },
         config_, ""},
        {"dangling link", [&] { std::filesystem::create_symlink("../../autoexec.cfg", work_); },
         "", PathOf("autoexec.cfg")},
        {"link to the file itself", [&] { std::filesystem::create_symlink("emberline_mm.ini", work_); },
         "", ""},
        {"link to a folder", [&] { std::filesystem::create_directory_symlink("../../maps", work_); },
         folder + "/de_dust.bsp", ""},
        {"hard link to the server config", [&] { std::filesystem::create_hard_link(config_, work_); },
         config_, ""},
        {"hard link to the file itself", [&] { std::filesystem::create_hard_link(ini_, work_); }, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Reset();
        const std::string before = row.untouched.empty() ? std::string() : ReadAll(row.untouched);
        row.place();
        // OpenChecked also checks that the file keeps its bytes and that no
        // work copy is left after close.
        EXPECT_TRUE(OpenChecked(ini_, [&](IniStore* s) {
            ASSERT_NE(nullptr, s);
            ExpectOwnCopy(s, work_);
            ExpectValuesRead(s);
        }));
        if (!row.untouched.empty()) {
            EXPECT_TRUE(Exists(row.untouched));
            EXPECT_TRUE(ReadAll(row.untouched) == before) << "changed through the work copy's name";
        }
        if (!row.missing.empty()) {
            EXPECT_FALSE(Exists(row.missing)) << "created through the work copy's name";
        }
        EXPECT_TRUE(std::filesystem::is_directory(folder));
    }
}

// Another process may have put its own copy at the name while this store was
// open, or something else may stand there by then: close leaves it alone.
TEST_F(IniWorkCopyTest, CloseRemovesOnlyItsOwnCopy) {
    struct Row {
        const char* name;
        std::function<void()> replace;  // runs while the store is open
        bool nameStays;
    };
    const Row rows[] = {
        {"copy still in place", [] {}, false},
        {"name already gone", [&] { ASSERT_EQ(0, unlink(work_.c_str())); }, false},
        {"another process's copy",
         [&] {
             ASSERT_EQ(0, unlink(work_.c_str()));
             WriteAll(work_, "another process's copy");
         },
         true},
        {"a link put there",
         [&] {
             ASSERT_EQ(0, unlink(work_.c_str()));
             std::filesystem::create_symlink("../../server.cfg", work_);
         },
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Reset();
        IniStore* store = IniOpen(ini_.c_str(), "r", ";");
        ASSERT_NE(nullptr, store);
        row.replace();
        const std::string there = Exists(work_) ? ReadAll(work_) : std::string();
        ExpectValuesRead(store);  // the store reads its own copy, whatever the name is now
        EXPECT_EQ(0, IniClose(store));
        EXPECT_EQ(row.nameStays, Exists(work_));
        if (row.nameStays) {
            EXPECT_EQ(there, ReadAll(work_));
        }
        EXPECT_EQ(kServerConfig, ReadAll(config_));
    }
}

// A second open of the same file (as a second server process would do) gets
// a copy of its own and leaves the first store's reads alone.
TEST_F(IniWorkCopyTest, TwoStoresOnOneFileEachReadTheirOwnCopy) {
    ini_test::TwoStoresChecks check;
    check.shareOneCopy = [&](IniStore* first, IniStore* second) {
        ExpectOwnCopy(second, work_);
        struct stat a {};
        struct stat b {};
        EXPECT_EQ(0, fstat(fileno(first->workFile), &a));
        EXPECT_EQ(0, fstat(fileno(second->workFile), &b));
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    };
    check.expectValuesRead = [&](IniStore* store) { ExpectValuesRead(store); };
    check.workCopyExists = [&] { return Exists(work_); };
    ini_test::CheckTwoStoresOnOneFile(ini_, check);
    EXPECT_EQ(kIniText, ReadAll(ini_));
}

// Two server processes run from one install load the INI at the same moment
// (several ports on one machine). Each loads it over and over and checks
// every value against the file.
constexpr int kLoadsPerProcess = 300;
constexpr int kSections = 16;
constexpr int kKeysPerSection = 16;

std::string KeyName(int k) { return "Key" + std::to_string(k); }
std::string SectionName(int s) { return "weapon_" + std::to_string(s); }
std::string ExpectedValue(int s, int k) {
    return std::to_string(s) + ":" + std::to_string(k) + ":" + std::string(static_cast<size_t>(200 + (s * 7 + k) % 100), 'w');
}

std::string ManySections() {
    std::string text = "; many weapons\n";
    for (int s = 0; s < kSections; ++s) {
        text += "[" + SectionName(s) + "]\n";
        for (int k = 0; k < kKeysPerSection; ++k)
            text += KeyName(k) + " = " + ExpectedValue(s, k) + "   ; note\n";
    }
    return text;
}

// One load: every value read, key by key across the sections, so that each
// read seeks far from the last one and goes to the file rather than to a
// buffer. False after a failed open or a wrong value, the first of which is
// printed.
bool LoadOnce(const std::string& path, int load, bool& printed) {
    IniStore* store = IniOpen(path.c_str(), "r", ";");
    if (!store) {
        if (!printed)
            fprintf(stderr, "load %d: open failed\n", load);
        printed = true;
        return false;
    }
    bool ok = true;
    for (int k = 0; k < kKeysPerSection && ok; ++k) {
        for (int s = 0; s < kSections && ok; ++s) {
            const std::string got = ValueOf(store, SectionName(s), KeyName(k));
            ok = got == ExpectedValue(s, k);
            if (!ok && !printed) {
                fprintf(stderr, "load %d: %s.%s read %u bytes '%.12s'\n", load, SectionName(s).c_str(),
                        KeyName(k).c_str(), static_cast<unsigned>(got.size()), got.c_str());
                printed = true;
            }
        }
    }
    IniClose(store);
    return ok;
}

// Runs in a child process: no test macros here. The exit status is the
// number of failed loads (at most 255; 255 also when the start signal never
// came). Servers load at map changes, not back to back: each process pauses
// between its loads, for 0, 1 or 2 ms in turn and out of step with the other,
// so that one process's load begins while the other's copy is in use.
int LoadOverAndOver(const std::string& path, int startSignal, int process) {
    char go = 0;
    if (read(startSignal, &go, 1) != 0)  // the parent closes the pipe to start both
        return 255;
    int failed = 0;
    bool printed = false;
    for (int load = 0; load < kLoadsPerProcess; ++load) {
        if (!LoadOnce(path, load, printed))
            ++failed;
        usleep(static_cast<useconds_t>(1000 * ((load + process) % 3)));
    }
    return failed < 255 ? failed : 255;
}

TEST_F(IniTest, ConcurrentLoadsInTwoProcessesReadTheirOwnCopies) {
    const std::string text = ManySections();
    const std::string path = Fixture(text, "emberline_mm.ini");
    int start[2];
    ASSERT_EQ(0, pipe(start));
    fflush(nullptr);  // the children must not print what this process buffered
    std::vector<pid_t> children;
    for (int i = 0; i < 2; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            close(start[1]);
            _exit(LoadOverAndOver(path, start[0], i));
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    close(start[0]);
    close(start[1]);  // both children start now
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(pid, waitpid(pid, &status, 0));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(0, WEXITSTATUS(status)) << "loads of " << kLoadsPerProcess
                                          << " that failed to open or read a wrong value";
    }
    EXPECT_FALSE(Exists(WorkCopyOf(path))) << "work copy left behind";
    EXPECT_TRUE(ReadAll(path) == text) << "the file was changed";
}

}  // namespace
