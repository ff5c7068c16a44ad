// emberline-sim --check-ini: the sample INI passes for every shipped game
// folder, and each kind of faulty line is reported with its line number and
// reason, with the exit status an admin's script would test.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "client_widths.h"
#include "ini_check.h"
#include "platform/platform.h"
#include "plugin_choice.h"
#include "sim_test_support.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a new scratch folder. Within a test, Check writes the same file name each time
// and so replaces the text of the call before.
class IniCheckTest : public testing::Test {
protected:
    sim::IniCheckReport Check(const std::string& text, const std::string& game) {
        const fs::path path = dir_ / "emberline_mm.ini";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before CheckIni opens it. Binary mode keeps the CR, LF and form feed
        // characters that some cases depend on.
        std::ofstream(path, std::ios::binary) << text;
        return sim::CheckIni({path.string(), game, EMBERLINE_PLUGIN_PATH});
    }

    sim_test::ScratchFolder dir_;
};

// Gives the findings the form that the expected texts have, with the line number in front, so one
// comparison covers both number and reason.
std::vector<std::string> Lines(const sim::IniCheckReport& report) {
    std::vector<std::string> lines;
    for (const sim::IniFinding& f : report.findings)
        lines.push_back("line " + std::to_string(f.line) + ": " + f.text);
    return lines;
}

// valve and gearbox read the same section, and a full path counts by its last folder, even where
// no such folder exists. Whichever of the five sections is read, the other four are listed.
TEST_F(IniCheckTest, TheSampleIniHasNoComplaintForAnyShippedGameFolder) {
    const std::string sample = std::string(EMBERLINE_SOURCE_DIR) + "/dist/emberline_mm.ini";
    for (const char* game : {"valve", "gearbox", "cstrike", "tfc", "dod", "ns", "/srv/hlds/cstrike/"}) {
        SCOPED_TRACE(game);
        const sim::IniCheckReport r = sim::CheckIni({sample, game, EMBERLINE_PLUGIN_PATH});
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.exitCode, 0);
        // A line number of 0 would mean that no section was read, and with no lasers there would
        // be nothing to complain about, so both are checked before the empty lists.
        EXPECT_GT(r.sectionLine, 0) << r.section;
        EXPECT_GT(r.lasers, 0);
        EXPECT_EQ(Lines(r), std::vector<std::string>());
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(r.beams.empty()) << r.beams.front().text;
        EXPECT_EQ(r.otherSections.size(), 4u);
        ASSERT_EQ(r.configLines.size(), 1u);
        // The word is matched as the plug-in prints it, spelling included.
        EXPECT_NE(r.configLines[0].find("Successed!"), std::string::npos);
    }
}

TEST_F(IniCheckTest, TheReadSectionAndTheWeaponRowsAreThePluginsOwn) {
    const sim::IniCheckReport r = Check(
        "[tfc]\nDefaultWidth=0\n[cstrike]\nDefaultColor=255:0:0\nDefaultOffsetUp=4\nDefaultFlipFlag=1\n"
        "5_width=3\n7_width=6\n7_rgb=1:64:255\n",
        "cstrike");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.section, "cstrike");
    EXPECT_EQ(r.sectionLine, 3);
    EXPECT_EQ(r.otherSections, std::vector<std::string>({"[tfc] (line 1)"}));
    // As emberline_show_ini prints them.
    EXPECT_EQ(r.weaponRows, std::vector<std::string>({
        "      id |      cR |      cG |      cB |      oR |      oU |      oF |      wi |      at",
        "       5       255         0         0         0        -4        14         3        -1",
        "       7         1        64       255         0        -4        14         6        -1",
    }));
    EXPECT_EQ(r.lasers, 2);
}

// One INI text with a single fault, the game it is checked for, and the exit status that goes with
// it.
struct FaultyFile {
    const char* name;
    const char* game;
    const char* text;
    const char* line;  // the report line expected among the findings
    int exitCode;
};

// A finding alone leaves the exit status at 0. It becomes 4 when no weapon ends up with a beam,
// because the section is never read or no width is above 0. That is why the files that spoil
// 5_width without a default also give weapon 6 a width.
TEST_F(IniCheckTest, EachFaultyLineIsReportedWithItsLineAndReason) {
    const FaultyFile cases[] = {
        {"misspelt key", "cstrike", "[cstrike]\n5_width=3\n7_widht=4\n",
         "line 3: 7_widht=4: a key the plug-in never reads (did you mean 7_width?)", 0},
        {"key in the wrong case", "cstrike", "[cstrike]\n5_Width=3\n6_width=2\n",
         "line 2: 5_Width=3: a key the plug-in never reads; key names are case-sensitive: write 5_width", 0},
        {"unknown key", "cstrike", "[cstrike]\n5_width=3\nLaserColour=255\n",
         "line 3: LaserColour=255: a key the plug-in never reads", 0},
        {"weapon id past 31", "cstrike", "[cstrike]\n5_width=3\n32_width=4\n",
         "line 3: 32_width=4: weapon id 32 is outside 0 to 31; never read", 0},
        {"weapon id with a leading zero", "cstrike", "[cstrike]\n5_width=3\n07_width=4\n",
         "line 3: 07_width=4: a key the plug-in never reads; write 7_width", 0},
        {"text for a number", "cstrike", "[cstrike]\n5_width=wide   ; thick\n6_width=2\n",
         "line 2: 5_width=wide: not a number greater than 0; the fallback 0 is used", 0},
        {"negative over a section default", "cstrike", "[cstrike]\nDefaultWidth=2\n5_width=-3\n",
         "line 3: 5_width=-3: not a number greater than 0; the fallback 2 is used", 0},
        {"fraction below 1", "cstrike", "[cstrike]\n5_width=0.5\n6_width=1\n",
         "line 2: 5_width=0.5: read as 0 (fractions are cut off)", 0},
        {"colour part over a default", "cstrike", "[cstrike]\nDefaultColor=255:0:0\n5_width=3\n5_rgb=0:255:0\n",
         "line 4: 5_rgb=0:255:0: the red part keeps the default's 255", 0},
        {"colour part missing over a default", "cstrike", "[cstrike]\nDefaultColor=9:9:9\n5_width=3\n5_rgb=1:1\n",
         "line 4: 5_rgb=1:1: the blue part keeps the default's 9", 0},
        {"flag that is no flag", "cstrike", "[cstrike]\nAmmoIdIsFlag=yes\n5_width=3\n",
         "line 2: AmmoIdIsFlag=yes: not 0, 1, true or false; 0 is used", 0},
        {"key before any section", "cstrike", "5_width=3\n[cstrike]\n6_width=2\n",
         "line 1: 5_width=3: stands before any [section]; never read", 0},
        {"lines ending in CR LF", "cstrike", "[cstrike]\r\n5_width=3\r\n7_widht=4\r\n",
         "line 3: 7_widht=4: a key the plug-in never reads (did you mean 7_width?)", 0},
        {"lines ending in CR alone", "cstrike", "; old Mac file\r[cstrike]\r5_width=3\r7_widht=4\r",
         "line 4: 7_widht=4: a key the plug-in never reads (did you mean 7_width?)", 0},
        // The store ends a line at a form feed too; an editor shows it inside
        // the line.
        {"header after a form feed", "cstrike", "; page 1\f[cstrike]\n5_width=3\n7_widht=4\n",
         "line 3: 7_widht=4: a key the plug-in never reads (did you mean 7_width?)", 0},
        {"header after a stray bracket", "cstrike", "] [cstrike]\n5_width=3\n7_widht=4\n",
         "line 3: 7_widht=4: a key the plug-in never reads (did you mean 7_width?)", 0},
        {"section in the wrong case", "cstrike", "[Cstrike]\n5_width=3\n",
         "line 1: [Cstrike] is never read for 'cstrike': section names are case-sensitive; write [cstrike]", 4},
        {"section named after a standard folder", "valve", "; Half-Life\n[valve]\n5_width=3\n",
         "line 2: [valve] is never read for 'valve': this folder reads [standard(valve,gearbox,etc)]", 4},
        {"no weapon with a width", "cstrike", "[cstrike]\nDefaultColor=255:0:0\n5_width=0\n",
         "line 3: 5_width=0: not a number greater than 0; the fallback 0 is used", 4},
    };
    for (const FaultyFile& c : cases) {
        SCOPED_TRACE(c.name);
        const sim::IniCheckReport r = Check(c.text, c.game);
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.exitCode, c.exitCode);
        const std::vector<std::string> lines = Lines(r);
        // The whole list is printed on a failure, since a wrong line number or reason would
        // otherwise look the same as no finding. The widths of 2 and 3 used here are thin, but
        // thin beams are kept in a list of their own and do not disturb the count below.
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end())
            << "expected: " << c.line << "\ngot:\n" << testing::PrintToString(lines);
        // Each faulty file has this one fault.
        EXPECT_EQ(lines.size(), 1u) << testing::PrintToString(lines);
    }
}

// What a client would draw of each weapon's beam at the default beam size:
// the simulator's own warning, on the line of the width that causes it.
TEST_F(IniCheckTest, ThinAndWrappingBeamsAreReportedOnTheirWidthLine) {
    const sim::IniCheckReport r =
        Check("[cstrike]\nDefaultWidth=12\n5_width=3\n6_width=300\n7_width=18\n8_rgb=1:2:3\n", "cstrike");
    EXPECT_EQ(r.exitCode, 0);
    // The widths are valid numbers, so they are no faults of the file: they appear under beams and
    // leave both the findings and the exit status alone.
    EXPECT_EQ(Lines(r), std::vector<std::string>());
    ASSERT_EQ(r.beams.size(), 2u);
    EXPECT_EQ(r.beams[0].line, 3);
    EXPECT_EQ(r.beams[0].text, sim::BeamWidthWarning(5, 3, 1.0f));
    EXPECT_NE(r.beams[0].text.find("thinner than half a unit"), std::string::npos);
    EXPECT_EQ(r.beams[1].line, 4);
    EXPECT_EQ(r.beams[1].text, sim::BeamWidthWarning(6, 300, 1.0f));
    EXPECT_NE(r.beams[1].text.find("past the 255"), std::string::npos);

    // A thin section default gives every weapon that thin beam: each is
    // reported on the section's header.
    const sim::IniCheckReport d = Check("; thin\n[cstrike]\nDefaultWidth=2\n5_rgb=1:2:3\n", "cstrike");
    EXPECT_EQ(d.beams.size(), static_cast<size_t>(d.lasers));
    for (const sim::IniFinding& b : d.beams)
        EXPECT_EQ(b.line, 2) << b.text;
}

// Starts with neither sprite and adds one at a time, so each step shows one more part of the
// search. The valve folder is looked for beside the game folder.
TEST_F(IniCheckTest, TheSpritesAreLookedForInTheGameFolderAndInValve) {
    const std::string text = "[cstrike]\n5_width=12\n";
    // Four bytes are enough, as the report tells only whether the file is there and where. The
    // parent folders have to be made first, because opening a stream does not create them.
    const auto put = [](const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "IDSP";
    };
    const fs::path mod = dir_ / "hlds" / "cstrike";
    fs::create_directories(mod);
    const std::string beamMissing = "sprites/laserbeam.spr: MISSING; a real server ends the map when the plug-in precaches it";
    const std::string dotMissing = "sprites/dot.spr: MISSING; a real server ends the map when the plug-in precaches it";
    EXPECT_EQ(Check(text, mod.string()).sprites, std::vector<std::string>({beamMissing, dotMissing}));

    put(dir_ / "hlds" / "valve" / "sprites" / "dot.spr");
    // The report prints the path in its normal form, so the expected text has to be built from
    // that form as well.
    const fs::path valve = (dir_ / "hlds" / "valve").lexically_normal();
    EXPECT_EQ(Check(text, mod.string()).sprites,
              std::vector<std::string>({beamMissing, "sprites/dot.spr: found in '" + valve.string() + "'"}));

    put(mod / "sprites" / "laserbeam.spr");
    // Each sprite is looked up on its own: the beam is now found in the game folder while the dot
    // still comes from valve.
    const sim::IniCheckReport found = Check(text, mod.string());
    EXPECT_EQ(found.sprites, std::vector<std::string>({"sprites/laserbeam.spr: found in '" + mod.string() + "'",
                                                       "sprites/dot.spr: found in '" + valve.string() + "'"}));
    // The sprites never change the verdict on the file.
    EXPECT_EQ(found.exitCode, 0);

    // A bare game name that is no folder here gives one line saying so, and not two sprites
    // reported as missing.
    const sim::IniCheckReport named = Check(text, "no-such-folder-here");
    ASSERT_EQ(named.sprites.size(), 1u);
    // rfind with position 0 can match only at the start, so this checks how the line begins and
    // leaves its ending open.
    EXPECT_EQ(named.sprites[0].rfind("not looked for: 'no-such-folder-here' is no folder here", 0), 0u);
}

// The static Linux copy runs the plug-in built into it: it must see the file
// exactly as the library does, twice in a row, and leave the program's copy
// of the plug-in's globals as it found them.
TEST_F(IniCheckTest, TheBuiltInPluginShowsWhatTheLibraryShows) {
    const std::string sample = std::string(EMBERLINE_SOURCE_DIR) + "/dist/emberline_mm.ini";
    // A copy of the whole engine table, taken before any built-in run, to compare with at the end.
    const enginefuncs_t before = g_engfuncs;
    for (const char* game : {"cstrike", "dod", "valve"}) {
        SCOPED_TRACE(game);
        const sim::IniCheckReport library = sim::CheckIni({sample, game, EMBERLINE_PLUGIN_PATH});
        // The second run would show anything the first one left behind in the plug-in's globals,
        // such as rows of an earlier table.
        for (int run = 0; run < 2; ++run) {
            const sim::IniCheckReport builtIn = sim::CheckIni({sample, game, sim::kBuiltInPlugin});
            EXPECT_EQ(builtIn.error, "");
            EXPECT_EQ(builtIn.exitCode, 0);
            EXPECT_EQ(builtIn.pluginPath, sim::kBuiltInPlugin);
            EXPECT_EQ(builtIn.weaponRows, library.weaponRows);
            EXPECT_EQ(builtIn.configLines, library.configLines);
            EXPECT_TRUE(builtIn.faults.empty());
        }
    }
    // Compares the table byte by byte, so a single function pointer left pointing into a finished
    // server would be noticed.
    EXPECT_EQ(std::memcmp(&before, &g_engfuncs, sizeof(before)), 0);
}

// The section to read is chosen by this name. A slash at the end must not give an empty name,
// "addons/.." has to be resolved before the last part is taken, and "." stands for the current
// folder. An empty path stays empty and does not turn into the current folder.
TEST(IniCheckGameFolder, TheFolderNameIsTheLastPartOfTheGivenPath) {
    const std::string here = fs::current_path().filename().string();
    const std::pair<const char*, std::string> cases[] = {
        {"cstrike", "cstrike"},
        {"/srv/hlds/cstrike", "cstrike"},
        {"/srv/hlds/cstrike/", "cstrike"},
        {"/srv/hlds/cstrike/addons/..", "cstrike"},
        {".", here},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sim::GameFolderName(c.first), c.second) << c.first;
}

// Status 2 means that no check took place, which a script can tell from 4, where the file was read
// but gives no beams.
TEST_F(IniCheckTest, AFileThatCannotBeReadOrAPluginThatDoesNotLoadIsAnError) {
    sim::IniCheckReport r = sim::CheckIni({(dir_ / "absent.ini").string(), "cstrike", EMBERLINE_PLUGIN_PATH});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.error.find("cannot read the INI file"), std::string::npos) << r.error;

    // A folder given for the file is no empty INI.
    r = sim::CheckIni({dir_.string(), "cstrike", EMBERLINE_PLUGIN_PATH});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.error.find("cannot read the INI file"), std::string::npos) << r.error;

    // The INI is a valid one and is closed at the end of this statement, so the missing library is
    // the only thing left that can fail.
    std::ofstream(dir_ / "a.ini") << "[cstrike]\n5_width=3\n";
    r = sim::CheckIni({(dir_ / "a.ini").string(), "cstrike", (dir_ / "no_such_library.so").string()});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.error.find("the plug-in did not load"), std::string::npos) << r.error;
}

}  // namespace
