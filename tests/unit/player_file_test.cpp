// The players file: its lines read into the table (the good ones kept, each
// bad one told with its line number), the table written and read back, and
// the file on the disk: a link at the name never followed, what is not a
// plain file never read, a new file renamed over the old one, and two
// processes writing at once leaving one whole file.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "config/player_file.h"
#include "config/player_memory.h"
#include "ini_test_support.h"
#include "player_memory_support.h"

namespace {

using ini_test::Exists;
using ini_test::ReadAll;
using ini_test::WriteAll;
using player_test::TableLines;

using Problems = std::vector<std::pair<uint32_t, PlayerLineProblem>>;

// The context is the Problems vector that ReadText puts into its listener. Reports are appended in
// the order they arrive, so comparing vectors checks their order as well as their content.
void Collect(void* context, uint32_t lineNumber, PlayerLineProblem problem) {
    static_cast<Problems*>(context)->emplace_back(lineNumber, problem);
}

// Reads the text into a table emptied first, so what TableLines() shows afterwards came from this
// text alone. The reader gets a pointer and a length, which lets a text with zero bytes inside
// reach it whole. The count it returns must equal the number of calls the listener got.
Problems ReadText(const std::string& text) {
    ForgetAllChoices();
    Problems problems;
    const PlayerLineListener listener = {Collect, &problems};
    const uint32_t bad = ReadPlayerText(text.data(), static_cast<uint32_t>(text.size()), &listener);
    EXPECT_EQ(problems.size(), bad);
    return problems;
}

// The table of choices is shared by the whole process, so it is released before and after each
// test. Each test also gets a fresh folder of its own, which is why tests can compare Names() with
// an exact list and notice any leftover file.
class PlayerFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReleasePlayerMemory();
        std::string pattern = (std::filesystem::temp_directory_path() / "players_test_XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
        // buffer; afterwards the pattern holds the real folder name.
        ASSERT_NE(nullptr, mkdtemp(&pattern[0]));
        dir_ = pattern;
        path_ = dir_ + "/emberline_players.txt";
    }
    void TearDown() override {
        ReleasePlayerMemory();
        // With an error code given, a failed removal is reported there instead of being thrown out
        // of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Every name in the folder.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives names in no fixed order; sorting makes the list comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Loads a file and takes over the buffer: a loaded one is freed here, and for any other result
    // the pointer must still be null. The text is assigned by length because a file may contain
    // zero bytes, as the one grown by truncate below does. When nothing is loaded, the caller's
    // text stays untouched.
    PlayerFileLoad Load(const std::string& path, std::string* text = nullptr) {
        char* loaded = nullptr;
        uint32_t length = 0;
        PlayerFileStamp stamp = {};
        const PlayerFileLoad result = LoadPlayerFile(path.c_str(), &loaded, &length, &stamp);
        if (result == PlayerFileLoad::kLoaded) {
            if (text)
                text->assign(loaded, length);
            free(loaded);
        } else {
            EXPECT_EQ(nullptr, loaded);
        }
        return result;
    }

    std::string dir_;
    std::string path_;
};

// One text for the reader, with the table lines expected afterwards, in table order, and the
// expected reports as pairs of line number and problem. Line numbers start at 1 and count comments
// and blank lines too.
struct TextCase {
    const char* name;
    std::string text;
    std::vector<std::string> kept;
    Problems problems;
};

TEST_F(PlayerFileTest, KeepsTheGoodLinesAndTellsEveryBadOneByItsNumber) {
    // An ID of 63 characters is still kept, while the case that adds one more is garbled. With "
    // on show" the line has 71 characters; 56 spaces bring it to 127, which is still read, while
    // the 60 spaces here make 131, which is reported as too long.
    const std::string longId(63, 'i');
    const std::string tooLong = longId + " on show " + std::string(60, ' ');
    const TextCase cases[] = {
        {"an empty file", "", {}, {}},
        {"the version line alone", "emberline_players 1\n", {}, {}},
        {"comments, blanks and line ends of both kinds",
         "# made by hand\r\n\r\nemberline_players 1\r\n  # a note\n\tSTEAM_0:1:2  off\thide \r\nSTEAM_0:0:3 on show",
         {"STEAM_0:1:2 off hide", "STEAM_0:0:3 on show"},
         {}},
        {"the longest line read", "emberline_players 1\n" + longId + " on show" + std::string(127 - 71, ' ') + "\n",
         {longId + " on show"},
         {}},
        {"garbled lines",
         "emberline_players 1\nSTEAM_0:1:1 on\nSTEAM_0:1:2 yes show\nSTEAM_0:1:3 on show extra\nSTEAM_0:1:4 on "
         "show\nSTEAM_0:1:5 hide on\n" +
             std::string("STEAM_0:1:\x01 on show\n") + std::string("STEAM_0:1:6 on\0 show\n", 21) +
             "STEAM_0:1:7 off show\n",
         {"STEAM_0:1:4 on show", "STEAM_0:1:7 off show"},
         {{2, PlayerLineProblem::kGarbled},
          {3, PlayerLineProblem::kGarbled},
          {4, PlayerLineProblem::kGarbled},
          {6, PlayerLineProblem::kGarbled},
          {7, PlayerLineProblem::kGarbled},
          {8, PlayerLineProblem::kGarbled}}},
        {"an ID too long for the table", "emberline_players 1\n" + longId + "i on show\n", {},
         {{2, PlayerLineProblem::kGarbled}}},
        {"a line too long", "emberline_players 1\nSTEAM_0:1:1 on show\n" + tooLong + "\nSTEAM_0:1:2 off hide\n",
         {"STEAM_0:1:1 on show", "STEAM_0:1:2 off hide"},
         {{3, PlayerLineProblem::kTooLong}}},
        {"shared IDs", "emberline_players 1\nSTEAM_ID_LAN on show\nBOT off hide\nSTEAM_0:1:1 off hide\n",
         {"STEAM_0:1:1 off hide"},
         {{2, PlayerLineProblem::kSharedId}, {3, PlayerLineProblem::kSharedId}}},
        {"a duplicate: the first line counts",
         "emberline_players 1\nSTEAM_0:1:1 off hide\nSTEAM_0:1:2 on show\nSTEAM_0:1:1 on show\n",
         {"STEAM_0:1:1 off hide", "STEAM_0:1:2 on show"},
         {{4, PlayerLineProblem::kDuplicate}}},
        {"no version line", "STEAM_0:1:1 on show\nSTEAM_0:1:2 on show\n", {},
         {{1, PlayerLineProblem::kNoVersionLine}}},
        {"an unknown version first", "# next year's format\nemberline_players 2\nSTEAM_0:1:1 on show 7\n", {},
         {{2, PlayerLineProblem::kUnknownVersion}}},
        {"an unknown version further down",
         "emberline_players 1\nSTEAM_0:1:1 on show\nemberline_players 1\nSTEAM_0:1:2 on show\nemberline_players "
         "x\nSTEAM_0:1:3 on show\n",
         {"STEAM_0:1:1 on show", "STEAM_0:1:2 on show"},
         {{5, PlayerLineProblem::kUnknownVersion}}},
        {"binary bytes", std::string("\x7F" "ELF\x01\x01\x01\0\0\0\n\xFF\xFE\n", 14), {},
         {{1, PlayerLineProblem::kGarbled}, {2, PlayerLineProblem::kGarbled}}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        // This has to come before the table check, since ReadText is what fills the table.
        EXPECT_EQ(c.problems, ReadText(c.text));
        EXPECT_EQ(c.kept, TableLines());
    }
}

// Traces the order too. Remembering 2 again and then 4 gives 1, 3, 2, 4. The read moves 1 and then
// 2 to the end, giving 3, 4, 1, 2, even though 2 keeps its newer choice. Dropping 3 leaves 4, 1,
// 2.
TEST_F(PlayerFileTest, AReadReplacesTheSavedChoicesButNotTheNewerOnes) {
    for (const char* id : {"STEAM_0:0:1", "STEAM_0:0:2", "STEAM_0:0:3"})
        ASSERT_TRUE(RememberChoice(id, RememberedChoice{true, true}));
    // From here on the first three choices count as saved, which is what allows the read to
    // replace or drop them.
    MarkPlayerMemorySaved();
    ASSERT_TRUE(RememberChoice("STEAM_0:0:2", RememberedChoice{false, false}));  // not saved yet
    ASSERT_TRUE(RememberChoice("STEAM_0:0:4", RememberedChoice{true, false}));   // new
    const std::string file = "emberline_players 1\nSTEAM_0:0:1 off show\nSTEAM_0:0:2 on show\n";
    // The listener is optional: with null the bad lines are still counted, here none.
    EXPECT_EQ(0u, ReadPlayerText(file.data(), static_cast<uint32_t>(file.size()), nullptr));
    ForgetUnmarked();
    // 3 is saved and no longer in the file: gone. 1 takes the file's line,
    // 2 and 4 keep the choices made since the save.
    EXPECT_EQ((std::vector<std::string>{"STEAM_0:0:4 on hide", "STEAM_0:0:1 off show", "STEAM_0:0:2 off hide"}),
              TableLines());
    // Reading the file does not make the newer choices saved; 2 and 4 still have to be written.
    EXPECT_TRUE(AnyUnsavedChoice());
    MarkPlayerMemorySaved();
    EXPECT_FALSE(AnyUnsavedChoice());

    // Released entries are taken again, without disturbing the others.
    ASSERT_TRUE(RememberChoice("STEAM_0:0:5", RememberedChoice{true, true}));
    EXPECT_EQ(4u, RememberedCount());
    EXPECT_TRUE(IsRemembered("STEAM_0:0:5"));
    EXPECT_FALSE(IsRemembered("STEAM_0:0:3"));
}

TEST_F(PlayerFileTest, PastTheCapacityTheFirstLinesAreDropped) {
    std::string text = "emberline_players 1\n";
    // Three lines more than fit, so the IDs ending in 0, 1 and 2 are pushed out and 3 is the
    // oldest one left.
    const uint32_t lines = kPlayerMemoryCapacity + 3;
    for (uint32_t n = 0; n < lines; ++n)
        text += "STEAM_0:0:" + std::to_string(n) + " on show\n";
    EXPECT_TRUE(ReadText(text).empty()) << "a long file is no bad file";
    EXPECT_EQ(kPlayerMemoryCapacity, RememberedCount());
    EXPECT_FALSE(IsRemembered("STEAM_0:0:2"));
    EXPECT_TRUE(IsRemembered("STEAM_0:0:3"));
    EXPECT_TRUE(IsRemembered(("STEAM_0:0:" + std::to_string(lines - 1)).c_str()));
}

TEST_F(PlayerFileTest, WritesTheTableOldestFirstAndReadsItBack) {
    ASSERT_TRUE(RememberChoice("STEAM_0:1:1", RememberedChoice{false, true}));
    ASSERT_TRUE(RememberChoice("STEAM_0:1:2", RememberedChoice{true, false}));
    ASSERT_TRUE(RememberChoice("STEAM_0:1:3", RememberedChoice{true, true}));
    // Remembering a known ID again changes its choice and moves it to the end, so the order
    // becomes 2, 3, 1 without a second entry for 1.
    ASSERT_TRUE(RememberChoice("STEAM_0:1:1", RememberedChoice{false, false}));
    const std::vector<std::string> written = TableLines();
    PlayerFileStamp stamp = {};
    ASSERT_EQ(PlayerFileSave::kSaved, SavePlayerFile(path_.c_str(), &stamp));
    EXPECT_EQ(
        "emberline_players 1\n"
        "# auth ID, laser on|off, view show|hide; the player seen longest ago first\n"
        "STEAM_0:1:2 on hide\n"
        "STEAM_0:1:3 on show\n"
        "STEAM_0:1:1 off hide\n",
        ReadAll(path_));
    EXPECT_EQ((std::vector<std::string>{"emberline_players.txt"}), Names()) << "no new file left beside it";

    const PlayerFileProbe probe = ProbePlayerFile(path_.c_str());
    EXPECT_EQ(PlayerFileKind::kPlain, probe.kind);
    EXPECT_EQ(stamp, probe.stamp) << "the stamp taken while writing is the file's";

    std::string text;
    ASSERT_EQ(PlayerFileLoad::kLoaded, Load(path_, &text));
    // ReadText empties the table first, so the match with the lines noted before saving proves
    // that both choices and order survive the round trip.
    EXPECT_TRUE(ReadText(text).empty());
    EXPECT_EQ(written, TableLines());
}

TEST_F(PlayerFileTest, ReplacesTheOldFileByRenamingNeverByWritingIntoIt) {
    WriteAll(path_, "emberline_players 1\nSTEAM_0:1:9 on show\n");
    // A second name of the old file (an admin's copy by hard link) keeps
    // the old text: the new file took the name, nothing was written into
    // the old one.
    const std::string other = dir_ + "/other_name.txt";
    ASSERT_EQ(0, link(path_.c_str(), other.c_str()));
    ASSERT_TRUE(RememberChoice("STEAM_0:1:1", RememberedChoice{true, true}));
    PlayerFileStamp stamp = {};
    ASSERT_EQ(PlayerFileSave::kSaved, SavePlayerFile(path_.c_str(), &stamp));
    EXPECT_EQ("emberline_players 1\nSTEAM_0:1:9 on show\n", ReadAll(other));
    EXPECT_NE(std::string::npos, ReadAll(path_).find("STEAM_0:1:1 on show\n"));
}

TEST_F(PlayerFileTest, TheNewFileKeepsTheOldOnesPermissions) {
    WriteAll(path_, "emberline_players 1\n");
    // chmod sets the mode exactly, without the process's umask, so the expected value does not
    // depend on the environment.
    ASSERT_EQ(0, chmod(path_.c_str(), 0600));
    ASSERT_TRUE(RememberChoice("STEAM_0:1:1", RememberedChoice{true, true}));
    PlayerFileStamp stamp = {};
    ASSERT_EQ(PlayerFileSave::kSaved, SavePlayerFile(path_.c_str(), &stamp));
    struct stat status {};
    ASSERT_EQ(0, stat(path_.c_str(), &status));
    // The mask removes the file type bits, leaving only the permissions.
    EXPECT_EQ(0600u, static_cast<unsigned>(status.st_mode & 0777));
}

// Each kind of path goes through both the probe and the load, which must agree on what it is. The
// targets are checked at the end to show that nothing was written through a link.
TEST_F(PlayerFileTest, NeverFollowsALinkAndReadsOnlyAPlainFile) {
    const std::string target = dir_ + "/server.cfg";
    const std::string config = "rcon_password secret\n";
    WriteAll(target, config);
    const std::string link = dir_ + "/link.txt";
    ASSERT_EQ(0, symlink(target.c_str(), link.c_str()));
    const std::string dangling = dir_ + "/dangling.txt";
    // A link to nothing must be told as a link, not as missing, so the name itself has to be
    // examined rather than what it points to.
    ASSERT_EQ(0, symlink((dir_ + "/nowhere").c_str(), dangling.c_str()));
    const std::string folder = dir_ + "/folder.txt";
    ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
    const std::string pipe = dir_ + "/pipe.txt";
    // Opening a pipe for reading normally waits for a writer. None ever comes here, so a load that
    // opened it that way would hang the test.
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0644));
    const std::string huge = dir_ + "/huge.txt";
    WriteAll(huge, "emberline_players 1\n");
    // truncate also lengthens a file, filling it with zero bytes. This one is a single byte over
    // the limit; the next is exactly at the limit and must load.
    ASSERT_EQ(0, truncate(huge.c_str(), kPlayerFileMaxBytes + 1));
    const std::string largest = dir_ + "/largest.txt";
    WriteAll(largest, "emberline_players 1\n");
    ASSERT_EQ(0, truncate(largest.c_str(), kPlayerFileMaxBytes));
    const std::string missing = dir_ + "/missing.txt";
    // The parent of this path is a plain file, so the lookup fails differently from a name absent
    // in a real folder, yet both count as missing.
    const std::string underAFile = target + "/players.txt";

    struct Case {
        const char* name;
        std::string path;
        PlayerFileKind kind;
        PlayerFileLoad load;
    };
    // The file too large is still kPlain to the probe; only the load refuses it for its size. The
    // first case loads although its text is no players file, because loading does not judge the
    // content.
    const Case cases[] = {
        {"a plain file", target, PlayerFileKind::kPlain, PlayerFileLoad::kLoaded},
        {"the largest file read", largest, PlayerFileKind::kPlain, PlayerFileLoad::kLoaded},
        {"a link", link, PlayerFileKind::kLink, PlayerFileLoad::kLink},
        {"a link to nothing", dangling, PlayerFileKind::kLink, PlayerFileLoad::kLink},
        {"a folder", folder, PlayerFileKind::kOther, PlayerFileLoad::kNotPlain},
        {"a pipe nobody writes", pipe, PlayerFileKind::kOther, PlayerFileLoad::kNotPlain},
        {"a file too large", huge, PlayerFileKind::kPlain, PlayerFileLoad::kTooLarge},
        {"no file", missing, PlayerFileKind::kMissing, PlayerFileLoad::kMissing},
        {"a folder that is a file", underAFile, PlayerFileKind::kMissing, PlayerFileLoad::kMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.kind, ProbePlayerFile(c.path.c_str()).kind);
        std::string text;
        EXPECT_EQ(c.load, Load(c.path, &text));
    }
    EXPECT_EQ(config, ReadAll(target));
    EXPECT_FALSE(Exists(dir_ + "/nowhere"));
}

// One path has a parent that does not exist, the other a parent that is a plain file. Neither
// depends on permissions, so the test also holds when run as root. The save must not create the
// missing folder, and the table keeps its choice for a later attempt.
TEST_F(PlayerFileTest, AFolderThatTakesNoNewFileLeavesEverythingAsItWas) {
    ASSERT_TRUE(RememberChoice("STEAM_0:1:1", RememberedChoice{true, true}));
    const std::string plainFile = dir_ + "/addons";
    WriteAll(plainFile, "not a folder\n");
    const std::string cases[] = {
        dir_ + "/missing/emberline_players.txt",
        plainFile + "/emberline_players.txt",
    };
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        PlayerFileStamp stamp = {};
        EXPECT_EQ(PlayerFileSave::kCannotCreate, SavePlayerFile(path.c_str(), &stamp));
    }
    EXPECT_EQ((std::vector<std::string>{"addons"}), Names());
    EXPECT_EQ("not a folder\n", ReadAll(plainFile));
    EXPECT_EQ(1u, RememberedCount());
}

// Two server processes on one install write one file at the same moment,
// over and over, while a third reads it: every read finds one writer's file
// whole, and so does the end.
TEST_F(PlayerFileTest, TwoWritersAtOnceLeaveOneWholeFile) {
    // This must not exceed the table's capacity, or the count checked in expectWhole could not be
    // reached.
    constexpr uint32_t kPlayers = 3000;
    constexpr int kWrites = 40;
    // Runs in a forked child, which has its own copy of the table, so the two writers share only
    // the file. The child reports through its exit status, since a failed expectation there would
    // not reach the parent. It leaves by _exit and so never returns into the test, where TearDown
    // would remove the folder the others are still using.
    auto writer = [&](char tag, RememberedChoice choice) {
        ReleasePlayerMemory();
        for (uint32_t n = 0; n < kPlayers; ++n)
            RememberChoice((std::string("STEAM_0:") + tag + ":" + std::to_string(n)).c_str(), choice);
        for (int i = 0; i < kWrites; ++i) {
            PlayerFileStamp stamp = {};
            if (SavePlayerFile(path_.c_str(), &stamp) != PlayerFileSave::kSaved)
                _exit(1);
        }
        _exit(0);
    };
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0)
        writer('0', RememberedChoice{true, true});
    const pid_t second = fork();
    ASSERT_GE(second, 0);
    if (second == 0)
        writer('1', RememberedChoice{false, false});

    // Whole: the version line, then every player of one writer, none of
    // the other's.
    auto expectWhole = [&](const std::string& text) {
        // No bad line and exactly 3000 players: a file cut off midway would hold fewer. Reading
        // replaces the parent's table only, not those of the writers.
        if (ReadText(text).size() != 0 || RememberedCount() != kPlayers)
            return false;
        const std::vector<std::string> lines = TableLines();
        const std::string mark = lines.front().substr(0, 8);
        for (const std::string& line : lines)
            if (line.substr(0, 8) != mark)
                return false;
        return true;
    };
    int reads = 0;
    int statuses[2] = {0, 0};
    bool done[2] = {false, false};
    const pid_t writers[2] = {first, second};
    // The writers are polled before each load, so the last turn reads after both have ended, even
    // if they finished before the parent got to read at all.
    while (!done[0] || !done[1]) {
        for (int w = 0; w < 2; ++w)
            if (!done[w])
                done[w] = waitpid(writers[w], &statuses[w], WNOHANG) == writers[w];
        std::string text;
        if (Load(path_, &text) != PlayerFileLoad::kLoaded)
            continue;  // before the first rename
        ++reads;
        ASSERT_TRUE(expectWhole(text)) << "read " << reads << " found a mix:\n" << text.substr(0, 300);
    }
    // The exit code means something only after a normal exit, so WIFEXITED is tested first; a
    // child killed by a signal fails here too.
    for (int status : statuses)
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_GT(reads, 0);
    std::string text;
    ASSERT_EQ(PlayerFileLoad::kLoaded, Load(path_, &text));
    EXPECT_TRUE(expectWhole(text));
    // After 80 saves by two processes, the file itself is the only name in the folder.
    EXPECT_EQ((std::vector<std::string>{"emberline_players.txt"}), Names()) << "no new file left behind";
}

}  // namespace
