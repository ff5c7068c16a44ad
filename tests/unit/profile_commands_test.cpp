/*
 * Checks the two console commands for weapon profiles, one that prints the enabled ones as a table
 * and one that reads the ini file again. A test writes a config, loads it into g_WeaponProfiles,
 * runs a command and compares the captured console lines exactly, blanks included. Console and
 * alert output pile up between calls, so tests clear them where earlier lines would count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profile_test_support.h"

namespace {

using profile_test::Profile;
using profile_test::ProfileFixture;

class ProfileCommands : public ProfileFixture {};

const char* const kTitle = "Currently loaded weapon data:";
const char* const kHeader =
    "      id |      cR |      cG |      cB |      oR |      oU |      oF |      wi |      at";
const char* const kEnd = "--EOL--";

// Weapon 7 has a colour but no width and is not listed. Flip flag 1 turns the up offset 4 into -4;
// flag 3 negates the right offset too. Unset fields show their defaults, forward 14 and attachment
// -1. Numbers are padded to eight characters, so -123456789 pushes its row wider.
TEST_F(ProfileCommands, ShowListsEnabledWeaponsOnly) {
    WriteConfig(
        "[cstrike]\n"
        "3_width=2\n3_rgb=1:255:0\n3_offset_right=6\n3_offset_up=4\n3_flipflag=1\n3_offset_forward=22\n"
        "30_width=12\n30_rgb=255:128:0\n30_flipflag=3\n30_offset_right=123456789\n30_attachment=2\n"
        "7_rgb=255:0:0\n");
    Load();
    Console().clear();
    ShowIniCommand();
    const std::vector<std::string> expected = {
        kTitle,
        kHeader,
        "       3         1       255         0         6        -4        22         2        -1",
        "      30       255       128         0  -123456789         0        14        12         2",
        kEnd,
    };
    EXPECT_EQ(expected, Console());
}

TEST_F(ProfileCommands, ShowWithNothingEnabledPrintsTitleHeaderAndEnd) {
    WriteConfig("[cstrike]\n7_rgb=255:0:0\n");
    Load();
    Console().clear();
    ShowIniCommand();
    const std::vector<std::string> expected = {kTitle, kHeader, kEnd};
    EXPECT_EQ(expected, Console());
}

TEST_F(ProfileCommands, ShowAfterAFailedLoadListsNoRows) {
    // Enabled by hand, so that the missing row proves a failed load switches off earlier profiles.
    g_WeaponProfiles[4] = Profile(true, 1, 2, 3, 4, 5, 6, 7, 8);
    Load();  // no file anywhere
    ShowIniCommand();
    const std::vector<std::string> expected = {kTitle, kHeader, kEnd};
    EXPECT_EQ(expected, Console());
}

// Colours are not cut to 255: 300 stays, and 99999999999 stops at the largest 32-bit int.
TEST_F(ProfileCommands, ShowPrintsColoursAsStoredEvenWhenOutOfRange) {
    WriteConfig("[cstrike]\n0_width=1\n0_rgb=300:99999999999:1\n");
    Load();
    Console().clear();
    ShowIniCommand();
    // Stops the test before Console()[2] could read past the end.
    ASSERT_EQ(4u, Console().size());
    EXPECT_EQ("       0       300  2147483647         1         0         0        14         1        -1",
              Console()[2]);
}

TEST_F(ProfileCommands, ReloadAnnouncesItselfThenLoadsAgain) {
    WriteConfig("[cstrike]\n7_width=3\n");
    Load();
    // Weapon 7 is gone from the new file, so a reload that merely added to the table would leave
    // it enabled.
    WriteConfig("[cstrike]\n8_width=4\n");
    Alerts().clear();
    Checked(ReloadIniCommand);
    const std::vector<std::string> console = {"Reloading emberline_mm.ini ..."};
    EXPECT_EQ(console, Console());
    const std::vector<std::string> alerts = {
        LoadingLine("cstrike/addons/emberline/emberline_mm.ini"),
        "Successed!\n",
    };
    EXPECT_EQ(alerts, Alerts());
    EXPECT_FALSE(g_WeaponProfiles[7].enabled);
    EXPECT_EQ(4, g_WeaponProfiles[8].width);
}

TEST_F(ProfileCommands, CommandsWorkOutsideMultiplayerToo) {
    // Unlike the player hooks, these commands do not depend on deathmatch.
    engine.globals.deathmatch = 0.0f;
    WriteConfig("[cstrike]\n7_width=3\n");
    Checked(ReloadIniCommand);
    EXPECT_TRUE(g_WeaponProfiles[7].enabled);
    ShowIniCommand();
    EXPECT_EQ(5u, Console().size());  // the reload line, then title, header, one row, end
}

}  // namespace
