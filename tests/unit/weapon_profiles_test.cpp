/*
 * Drives the weapon profile loader with real configuration files and checks what it leaves in the
 * g_WeaponProfiles table, in g_AmmoIdIsFlag and in the engine alerts. A test writes its text under
 * the game directory, calls Load, then compares rows through Describe, so that a mismatch shows a
 * whole profile at once. The table and the flag are globals that outlive a single Load, which is
 * why several tests put stale values there first. Profile takes its arguments in the order
 * enabled, red, green, blue, right, up, forward, width, attachment.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "profile_test_support.h"

namespace {

using profile_test::Describe;
using profile_test::Profile;
using profile_test::ProfileFixture;
using profile_test::ResetProfile;

class ProfileLoad : public ProfileFixture {};

TEST_F(ProfileLoad, FirstPathFoundLogsLoadingAndSuccess) {
    WriteConfig("[cstrike]\n7_width=3\n");
    Load();
    // Alerts are compared as a whole list, so an extra line, a missing newline or a changed order
    // fails as well. The spelling of the result line is part of the output under test.
    const std::vector<std::string> expected = {
        LoadingLine("cstrike/addons/emberline/emberline_mm.ini"),
        "Successed!\n",
    };
    EXPECT_EQ(expected, Alerts());
    EXPECT_TRUE(g_WeaponProfiles[7].enabled);
    EXPECT_TRUE(Console().empty());
}

TEST_F(ProfileLoad, FallsBackToTheFileInTheGameDirectory) {
    WriteFile(GameDirPath(), "[cstrike]\n7_width=3\n");
    Load();
    const std::vector<std::string> expected = {
        LoadingLine("cstrike/addons/emberline/emberline_mm.ini"),
        "Failed!\n",
        LoadingLine("cstrike/emberline_mm.ini"),
        "Successed!\n",
    };
    EXPECT_EQ(expected, Alerts());
    EXPECT_EQ(3, g_WeaponProfiles[7].width);
}

// The search ends at the first file that opens: two alerts mean the second path was not even
// announced, and width 3 rather than 9 shows that the files are not merged.
TEST_F(ProfileLoad, TheAddonsFileWinsWhenBothExist) {
    WriteConfig("[cstrike]\n7_width=3\n");
    WriteFile(GameDirPath(), "[cstrike]\n7_width=9\n");
    Load();
    EXPECT_EQ(3, g_WeaponProfiles[7].width);
    EXPECT_EQ(2u, Alerts().size());
}

// With no file the table is still reset, but the flag keeps its value. Both flag values are tried,
// because a loader that forced either one would pass with the other.
TEST_F(ProfileLoad, NoFileLeavesEveryWeaponDisabledAndTheFlagAsItWas) {
    for (bool flag : {true, false}) {
        // A row with no reset value in it, so ExpectAllReset can only pass if the failed load
        // really cleared the table.
        g_WeaponProfiles[5] = Profile(true, 1, 2, 3, 4, 5, 6, 7, 8);
        g_AmmoIdIsFlag = flag;
        Alerts().clear();
        Load();
        const std::vector<std::string> expected = {
            LoadingLine("cstrike/addons/emberline/emberline_mm.ini"),
            "Failed!\n",
            LoadingLine("cstrike/emberline_mm.ini"),
            "Failed!\n",
        };
        EXPECT_EQ(expected, Alerts());
        ExpectAllReset();
        EXPECT_EQ(flag, g_AmmoIdIsFlag);
    }
}

// The success line reports that the file opened, not that a section for this game was found.
// Unlike the case with no file, an opened file without the section does clear the flag. The keys
// under the foreign header would enable weapons if they were read.
TEST_F(ProfileLoad, MissingSectionDisablesEverythingAndClearsTheFlag) {
    WriteConfig("[tfc]\nAmmoIdIsFlag=1\nDefaultWidth=3\n7_width=3\n");
    g_AmmoIdIsFlag = true;
    Load();
    const std::vector<std::string> expected = {
        LoadingLine("cstrike/addons/emberline/emberline_mm.ini"),
        "Successed!\n",
    };
    EXPECT_EQ(expected, Alerts());
    ExpectAllReset();
    EXPECT_FALSE(g_AmmoIdIsFlag);
}

TEST_F(ProfileLoad, WorkCopyThatCannotBeCreatedFailsTheOpen) {
    // Something that is not a file stands where the work copy would go.
    WriteConfig("[cstrike]\n7_width=3\n");
    // The work copy takes the name of the configuration file with its last letter replaced by a
    // tilde. A directory of that name makes creating the copy fail while the configuration itself
    // stays readable.
    std::filesystem::create_directories(root_ / "cstrike/addons/emberline/emberline_mm.in~");
    Load();
    const std::vector<std::string> expected = {
        LoadingLine("cstrike/addons/emberline/emberline_mm.ini"),
        "Failed!\n",
        LoadingLine("cstrike/emberline_mm.ini"),
        "Failed!\n",
    };
    EXPECT_EQ(expected, Alerts());
    ExpectAllReset();

    // The second place is still tried and used.
    Alerts().clear();
    // The blocked first file still holds width 3, so the 5 checked below can only come from the
    // file in the game directory.
    WriteFile(GameDirPath(), "[cstrike]\n7_width=5\n");
    Load();
    ASSERT_EQ(4u, Alerts().size());
    EXPECT_EQ("Failed!\n", Alerts()[1]);
    EXPECT_EQ("Successed!\n", Alerts()[3]);
    EXPECT_EQ(5, g_WeaponProfiles[7].width);
}

// The file can still be read in a folder of mode 0555, but no new file can be created next to it.
// Opening therefore depends on write access to the folder.
TEST_F(ProfileLoad, ReadOnlyFolderFailsTheOpen) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write into read-only folders";
    WriteConfig("[cstrike]\n7_width=3\n");
    const std::string folder = (root_ / "cstrike/addons/emberline").string();
    ASSERT_EQ(0, chmod(folder.c_str(), 0555));
    Load();
    ASSERT_EQ(4u, Alerts().size());
    EXPECT_EQ("Failed!\n", Alerts()[1]);
    EXPECT_EQ("Failed!\n", Alerts()[3]);
    ExpectAllReset();
    // Removing files from a folder needs write permission on it, so the mode is put back once the
    // checks are done.
    EXPECT_EQ(0, chmod(folder.c_str(), 0755));
}

struct SectionCase {
    const char* gameDir;
    int32_t width;  // DefaultWidth of the section that must be read
};

// A fixed group of folder names shares the long standard section, whatever their letter case.
// Other names must match a header exactly, so CStrike finds nothing and gets width 0. The sections
// Valve and valve are decoys: reading them would give 5 or 6 instead of 2. The name valve2 shows
// that a listed name is not matched as a prefix.
TEST_F(ProfileLoad, SectionFollowsTheGameDirectory) {
    const std::string body =
        "DefaultWidth=9\n"  // keys before any header are in no named section
        "[standard(valve,gearbox,etc)]\nDefaultWidth=2\n"
        "[cstrike]\nDefaultWidth=3\n"
        "[czero]\nDefaultWidth=4\n"
        "[Valve]\nDefaultWidth=5\n"
        "[valve]\nDefaultWidth=6\n";
    const SectionCase cases[] = {
        {"valve", 2}, {"VALVE", 2}, {"Valve", 2}, {"ag", 2}, {"AG", 2},     {"oz", 2},
        {"phineas", 2}, {"gearbox", 2}, {"JumBot", 2}, {"jumbot", 2}, {"cstrike", 3}, {"czero", 4},
        {"CStrike", 0},  // other folders name their section exactly
        {"valve2", 0},
    };
    for (const SectionCase& c : cases) {
        SCOPED_TRACE(c.gameDir);
        SetGameDir(c.gameDir);
        WriteConfig(body);
        Load();
        // DefaultWidth reaches every row, so the first and the last one are enough to tell which
        // section was read.
        EXPECT_EQ(c.width, g_WeaponProfiles[0].width);
        EXPECT_EQ(c.width, g_WeaponProfiles[31].width);
    }
}

TEST_F(ProfileLoad, SectionWithoutKeysGivesTheResetValues) {
    WriteConfig("[cstrike]\n; nothing configured yet\n");
    Load();
    ExpectAllReset();
}

// A width above zero is what enables a weapon. The other fields keep their reset values: forward
// offset 14 and attachment -1, which stands for none.
TEST_F(ProfileLoad, DefaultWidthAloneEnablesAllWeapons) {
    WriteConfig("[cstrike]\nDefaultWidth=2\n");
    Load();
    for (int id = 0; id < kWeaponProfileCount; ++id)
        EXPECT_EQ(Describe(Profile(true, 0, 0, 0, 0, 0, 14, 2, -1)), Describe(g_WeaponProfiles[id])) << id;
}

// Defaults are taken field by field, so weapon 7 replaces width and up offset and inherits the
// rest. The default flip also acts on its own value: up 9 becomes -9, as the default 4 becomes -4
// elsewhere. Weapon 17 guards against matching the key by its ending.
TEST_F(ProfileLoad, DefaultsApplyToEveryWeaponWithoutItsOwnKeys) {
    WriteConfig(
        "[cstrike]\n"
        "DefaultAttachment=2\nDefaultOffsetRight=6\nDefaultOffsetUp=4\nDefaultOffsetForward=20\n"
        "DefaultFlipFlag=1\nDefaultWidth=3\nDefaultColor=10:20:30\n"
        "7_width=5\n7_offset_up=9\n");
    Load();
    EXPECT_EQ(Describe(Profile(true, 10, 20, 30, 6, -4, 20, 3, 2)), Describe(g_WeaponProfiles[0]));
    EXPECT_EQ(Describe(Profile(true, 10, 20, 30, 6, -9, 20, 5, 2)), Describe(g_WeaponProfiles[7]));
    EXPECT_EQ(Describe(Profile(true, 10, 20, 30, 6, -4, 20, 3, 2)), Describe(g_WeaponProfiles[17]));
}

// One configuration and the row expected for weapon 7 after loading it. The keys may span several
// lines, and defaults can be among them.
struct WeaponCase {
    const char* what;
    const char* keys;  // lines of the [cstrike] section
    WeaponProfile weapon7;
};

// A number must be above zero to replace its default, and that is decided before the fraction is
// cut. So 7_width=0 falls back to DefaultWidth=2, while 0.5 is accepted and then becomes 0, which
// disables the weapon. Flips come after the fallback: 1 negates up, 2 right, 3 both. A flip of 4
// is accepted too, so it suppresses the default flip without negating anything.
TEST_F(ProfileLoad, PerWeaponKeysFallbacksFlipsAndColours) {
    // Values too large for the field stop at this limit instead of wrapping. Its negative also
    // fits in 32 bits, so flipping a saturated offset cannot overflow.
    const int32_t M = INT32_MAX;
    // Colours are split at colons or commas, and each part replaces its channel only if it is
    // above zero. With default 255:0:0 and own 0:255:0, red stays 255, green becomes 255 and blue
    // stays 0, giving 255:255:0. An own colour therefore cannot switch off a default channel.
    // Empty or unreadable parts still hold their place, so ::9 sets blue alone. Parts are read as
    // integers, which makes 1e3 a 1, though 1e20 is a valid width.
    const WeaponCase cases[] = {
        {"own width", "7_width=3", Profile(true, 0, 0, 0, 0, 0, 14, 3, -1)},
        {"fraction cut", "7_width=3.9", Profile(true, 0, 0, 0, 0, 0, 14, 3, -1)},
        {"width 0 falls back", "DefaultWidth=2\n7_width=0", Profile(true, 0, 0, 0, 0, 0, 14, 2, -1)},
        {"negative falls back", "DefaultWidth=2\n7_width=-3", Profile(true, 0, 0, 0, 0, 0, 14, 2, -1)},
        {"0.5 is 0", "DefaultWidth=2\n7_width=0.5", Profile(false, 0, 0, 0, 0, 0, 14, 0, -1)},
        {"no number falls back", "DefaultWidth=2\n7_width=wide", Profile(true, 0, 0, 0, 0, 0, 14, 2, -1)},
        {"empty falls back", "DefaultWidth=2\n7_width=", Profile(true, 0, 0, 0, 0, 0, 14, 2, -1)},
        {"number prefix", "7_width=4px", Profile(true, 0, 0, 0, 0, 0, 14, 4, -1)},
        {"beyond int32 saturates", "7_width=1e20", Profile(true, 0, 0, 0, 0, 0, 14, M, -1)},
        {"huge saturates", "7_width=1e999", Profile(true, 0, 0, 0, 0, 0, 14, M, -1)},
        {"inf is no number", "DefaultWidth=2\n7_width=inf", Profile(true, 0, 0, 0, 0, 0, 14, 2, -1)},
        {"nan is no number", "DefaultWidth=2\n7_width=nan", Profile(true, 0, 0, 0, 0, 0, 14, 2, -1)},
        {"hex is no number", "DefaultWidth=2\n7_width=0x10", Profile(true, 0, 0, 0, 0, 0, 14, 2, -1)},
        {"bad default width", "DefaultWidth=-2", Profile(false, 0, 0, 0, 0, 0, 14, 0, -1)},
        {"forward 0 -> 14", "7_offset_forward=0", Profile(false, 0, 0, 0, 0, 0, 14, 0, -1)},
        {"forward 0 -> default", "DefaultOffsetForward=20\n7_offset_forward=0",
         Profile(false, 0, 0, 0, 0, 0, 20, 0, -1)},
        {"bad default forward", "DefaultOffsetForward=-5\n7_offset_forward=0",
         Profile(false, 0, 0, 0, 0, 0, 14, 0, -1)},
        {"forward 0.5 is 0", "7_offset_forward=0.5", Profile(false, 0, 0, 0, 0, 0, 0, 0, -1)},
        {"offsets", "7_offset_right=6\n7_offset_up=4\n7_offset_forward=18", Profile(false, 0, 0, 0, 6, 4, 18, 0, -1)},
        {"flip 1: up", "7_offset_right=6\n7_offset_up=4\n7_flipflag=1", Profile(false, 0, 0, 0, 6, -4, 14, 0, -1)},
        {"flip 2: right", "7_offset_right=6\n7_offset_up=4\n7_flipflag=2", Profile(false, 0, 0, 0, -6, 4, 14, 0, -1)},
        {"flip 3: both", "7_offset_right=6\n7_offset_up=4\n7_flipflag=3", Profile(false, 0, 0, 0, -6, -4, 14, 0, -1)},
        {"flip 1.9 is 1", "7_offset_up=4\n7_flipflag=1.9", Profile(false, 0, 0, 0, 0, -4, 14, 0, -1)},
        {"flip 0 -> default", "DefaultFlipFlag=3\n7_offset_right=6\n7_offset_up=4\n7_flipflag=0",
         Profile(false, 0, 0, 0, -6, -4, 14, 0, -1)},
        {"flip 4 flips nothing", "DefaultFlipFlag=3\n7_offset_right=6\n7_offset_up=4\n7_flipflag=4",
         Profile(false, 0, 0, 0, 6, 4, 14, 0, -1)},
        {"flip of defaults", "DefaultOffsetRight=5\nDefaultOffsetUp=3\nDefaultFlipFlag=2",
         Profile(false, 0, 0, 0, -5, 3, 14, 0, -1)},
        {"flip of saturated", "7_offset_up=1e12\n7_flipflag=1", Profile(false, 0, 0, 0, 0, -M, 14, 0, -1)},
        {"attachment", "7_attachment=2", Profile(false, 0, 0, 0, 0, 0, 14, 0, 2)},
        {"attachment 0 -> none", "7_attachment=0", Profile(false, 0, 0, 0, 0, 0, 14, 0, -1)},
        {"attachment default", "DefaultAttachment=1\n7_attachment=-4", Profile(false, 0, 0, 0, 0, 0, 14, 0, 1)},
        {"colour", "7_rgb=10:20:30", Profile(false, 10, 20, 30, 0, 0, 14, 0, -1)},
        {"colour commas", "7_rgb=10,20,30", Profile(false, 10, 20, 30, 0, 0, 14, 0, -1)},
        {"colour mixed", "7_rgb=10,20:30", Profile(false, 10, 20, 30, 0, 0, 14, 0, -1)},
        {"colour blanks", "7_rgb= 10 : 20 : 30 ", Profile(false, 10, 20, 30, 0, 0, 14, 0, -1)},
        {"colour comment", "7_rgb=10:20:30 ; warm", Profile(false, 10, 20, 30, 0, 0, 14, 0, -1)},
        {"colour merge", "DefaultColor=255:0:0\n7_rgb=0:255:0", Profile(false, 255, 255, 0, 0, 0, 14, 0, -1)},
        {"colour short", "DefaultColor=1:2:3\n7_rgb=10", Profile(false, 10, 2, 3, 0, 0, 14, 0, -1)},
        {"colour skips bad parts", "DefaultColor=1:2:3\n7_rgb=-5:x:9", Profile(false, 1, 2, 9, 0, 0, 14, 0, -1)},
        {"colour empty parts", "DefaultColor=1:2:3\n7_rgb=::9", Profile(false, 1, 2, 9, 0, 0, 14, 0, -1)},
        {"colour fourth ignored", "7_rgb=10:20:30:40", Profile(false, 10, 20, 30, 0, 0, 14, 0, -1)},
        {"colour not clamped", "7_rgb=300:256:1000", Profile(false, 300, 256, 1000, 0, 0, 14, 0, -1)},
        {"colour saturates", "7_rgb=99999999999:1:1", Profile(false, M, 1, 1, 0, 0, 14, 0, -1)},
        {"colour integers only", "7_rgb=2.9:1e3:7", Profile(false, 2, 1, 7, 0, 0, 14, 0, -1)},
        {"bad default colour", "DefaultColor=-1:0:x\n7_rgb=0:0:5", Profile(false, 0, 0, 5, 0, 0, 14, 0, -1)},
        {"list mode only for colours", "7_width=3:9\n7_offset_up=2,5", Profile(true, 0, 0, 0, 0, 2, 14, 3, -1)},
        {"everything", "7_width=4\n7_rgb=1:2:3\n7_offset_right=5\n7_offset_up=6\n7_offset_forward=7\n"
                       "7_flipflag=3\n7_attachment=8",
         Profile(true, 1, 2, 3, -5, -6, 7, 4, 8)},
        {"other ids do not leak", "17_width=9\n27_rgb=5:5:5\n70_width=3\n07_width=3",
         Profile(false, 0, 0, 0, 0, 0, 14, 0, -1)},
        {"keys are case-sensitive", "7_WIDTH=3\ndefaultwidth=3", Profile(false, 0, 0, 0, 0, 0, 14, 0, -1)},
        {"last duplicate wins", "7_width=3\n7_width=5", Profile(true, 0, 0, 0, 0, 0, 14, 5, -1)},
    };
    for (const WeaponCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The section after the tested one has its own keys for weapon 7. Reading past the end of
        // [cstrike] would show up in each case as width 11 or colour 9:9:9.
        WriteConfig(std::string("[cstrike]\n") + c.keys + "\n[tfc]\n7_width=11\n7_rgb=9:9:9\n");
        Load();
        EXPECT_EQ(Describe(c.weapon7), Describe(g_WeaponProfiles[7]));
    }
}

// The two ends of the id range, where a loop that starts or stops one step off would leave a row
// unread.
TEST_F(ProfileLoad, WeaponIdsZeroAndThirtyOneHaveKeys) {
    WriteConfig("[cstrike]\n0_width=2\n0_rgb=1:1:1\n31_width=6\n31_attachment=3\n");
    Load();
    EXPECT_EQ(Describe(Profile(true, 1, 1, 1, 0, 0, 14, 2, -1)), Describe(g_WeaponProfiles[0]));
    EXPECT_EQ(Describe(Profile(true, 0, 0, 0, 0, 0, 14, 6, 3)), Describe(g_WeaponProfiles[31]));
}

struct FlagCase {
    const char* keys;
    bool flag;
};

// Only 1 and the word true in any letter case set the flag. It is not a test for nonzero, since 2
// gives false, and a missing key gives false as well.
TEST_F(ProfileLoad, AmmoIdIsFlagNeedsATrueBoolean) {
    const FlagCase cases[] = {
        {"AmmoIdIsFlag=1", true}, {"AmmoIdIsFlag=true", true}, {"AmmoIdIsFlag=TRUE", true},
        {"AmmoIdIsFlag=0", false}, {"AmmoIdIsFlag=false", false}, {"AmmoIdIsFlag=yes", false},
        {"AmmoIdIsFlag=", false}, {"AmmoIdIsFlag=2", false}, {"", false},
    };
    // Starting from both values proves that the flag is written each time the section is found,
    // not merely left alone.
    for (bool before : {false, true}) {
        for (const FlagCase& c : cases) {
            SCOPED_TRACE(c.keys);
            g_AmmoIdIsFlag = before;
            WriteConfig(std::string("[cstrike]\n") + c.keys + "\n");
            Load();
            EXPECT_EQ(c.flag, g_AmmoIdIsFlag);
        }
    }
}

// The second file says nothing about weapon 8, whose width and colour from the first load must not
// survive. Nothing carries over between loads.
TEST_F(ProfileLoad, EachLoadReplacesTheWholeTable) {
    WriteConfig("[cstrike]\n7_width=3\n8_width=4\n8_rgb=1:2:3\n");
    Load();
    EXPECT_TRUE(g_WeaponProfiles[7].enabled);
    WriteConfig("[cstrike]\n7_width=5\n");
    Load();
    EXPECT_EQ(5, g_WeaponProfiles[7].width);
    EXPECT_EQ(Describe(ResetProfile()), Describe(g_WeaponProfiles[8]));
}

TEST_F(ProfileLoad, ServerFileFormatsAreAccepted) {
    // Line ends may be CR LF or a lone CR, a byte order mark may come first, the last line may
    // lack its end, and blanks may surround names and values. The byte 0x1A ends the text: if
    // reading went on, the later 7_width=9 would win as the last duplicate.
    const char* bodies[] = {
        "[cstrike]\r\n7_width=3\r\n",
        "[cstrike]\r7_width=3\r",
        "\xEF\xBB\xBF; saved by an editor that writes a byte order mark\n[cstrike]\n7_width=3",
        "  [ cstrike ]  ; section\n  7_width  =  3  \n",
        "[cstrike]\n7_width=3\n\x1A[cstrike]\n7_width=9\n",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        WriteConfig(body);
        Load();
        // Each load resets the table first, so a 3 here cannot be left over from the previous
        // body.
        EXPECT_EQ(3, g_WeaponProfiles[7].width);
    }
}

}  // namespace
