// Beams as wide as a client draws them: the byte the network carries and
// the verdict on a weapon's beam, the shipped sample held to that rule in
// every section, and emberline-sim's warnings and thin count on files whose
// beams are too thin or would wrap.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "client_widths.h"
#include "sim_test_support.h"
#include "scenario_parser.h"
#include "scenario_runner.h"
#include "server_folder.h"
#include "weapon_table.h"

namespace {

namespace fs = std::filesystem;

// What a client makes of one beam scale: the byte it receives, whether the scale fell outside what
// a byte holds, and whether the result is under half a unit wide.
struct ClientCase {
    float scale;
    int wire;
    bool wrapped;
    bool thin;
};

// The fraction is cut off first and the low 8 bits are kept, so 255.9 still fits as 255, 300
// becomes 300 - 256 = 44 and -3 becomes 256 - 3 = 253. Thinness is judged on the byte that
// arrives: 300 wraps but is not thin at 4.4 units, while 256 arrives as 0 and is both. NaN and
// 1e30 are expected as a wrapped 0.
TEST(BeamOnClient, TheByteTheNetworkCarries) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const ClientCase cases[] = {
        {0.3f, 0, false, true},     // drawn not at all
        {4.0f, 4, false, true},     // the old sample's rifles: 0.4 units
        {4.9f, 4, false, true},     // the fraction is lost
        {5.0f, 5, false, false},    // half a unit
        {14.0f, 14, false, false},  //
        {255.0f, 255, false, false},
        {255.9f, 255, false, false},
        {256.0f, 0, true, true},
        {300.0f, 44, true, false},  // its low 8 bits
        {-3.0f, 253, true, false},
        {nan, 0, true, true},
        {1e30f, 0, true, true},
    };
    for (const ClientCase& c : cases) {
        SCOPED_TRACE(c.scale);
        const sim::ClientBeam b = sim::BeamOnClient(c.scale);
        EXPECT_EQ(b.wire, c.wire);
        // One step of the byte is a tenth of a unit, so the limit of half a unit is a byte of 5.
        EXPECT_DOUBLE_EQ(b.units, c.wire / 10.0);
        EXPECT_EQ(b.wrapped, c.wrapped);
        EXPECT_EQ(b.thin(), c.thin);
    }
}

// The text in says need only be a part of the warning, so a case can pin down the one phrase it is
// about.
struct WarningCase {
    const char* name;
    int weapon, width;
    float beamSize;
    const char* says;  // "" for no warning
};

// The verdict rests on width times size, with the fraction cut off: 10 x 0.45 = 4.5 is drawn as 4,
// or 0.4 units, and 10 x 26 = 260 would arrive as 4. A negative product is told differently, since
// it does wrap on the way: -10 arrives as 246. Both limits are allowed values, so 5 and 255 give
// no warning.
TEST(BeamWidthWarning, NamesTheWeaponAndWhatToChange) {
    const WarningCase cases[] = {
        {"the sample's widths", 22, 14, 1.0f, ""},
        {"half a unit is enough", 7, 5, 1.0f, ""},
        {"exactly the widest", 7, 255, 1.0f, ""},
        {"thin", 3, 2, 1.0f, "weapon 3: 3_width 2 x emberline_beamsize 1 is a beam scale of 2: a client draws it "
                              "0.2 units wide, thinner than half a unit (width 10 draws one unit); raise 3_width or "
                              "emberline_beamsize"},
        {"thin by the size", 7, 10, 0.45f, "draws it 0.4 units wide"},
        {"past 255 by the width", 7, 300, 1.0f, "weapon 7: 7_width 300 x emberline_beamsize 1 is a beam scale of 300, "
                                                "past the 255 a client can receive: it would arrive as 44; the plug-in "
                                                "sends 255 (a beam 25.5 units wide); lower 7_width or emberline_beamsize"},
        {"past 255 by the size", 9, 10, 26.0f, "would arrive as 4;"},
        {"a negative size wraps on the way", 7, 10, -1.0f, "receives as 246 (a beam 24.6 units wide)"},
    };
    for (const WarningCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string warning = sim::BeamWidthWarning(c.weapon, c.width, c.beamSize);
        // An empty text is found in every string, so the cases without a warning need a comparison
        // of their own.
        if (*c.says == '\0')
            EXPECT_EQ(warning, "");
        else
            EXPECT_NE(warning.find(c.says), std::string::npos) << warning;
    }
}

// Binary mode keeps the line ends as they are in the file. A file that cannot be opened gives an
// empty string, which the sample test notices when it finds no sections.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A game folder that reads each section of the sample.
std::vector<std::string> GameDirsOfSections(const std::string& ini) {
    std::vector<std::string> dirs;
    std::istringstream lines(ini);
    std::string line;
    while (std::getline(lines, line)) {
        // The empty check comes first because a blank line has no first character to look at.
        if (line.empty() || line[0] != '[')
            continue;
        // For "[cstrike]" the bracket is found at 8, so 7 characters are taken from position 1.
        const std::string section = line.substr(1, line.find(']') - 1);
        // This section's name is no folder name. Several folders read it, and valve stands in for
        // them here.
        dirs.push_back(section == "standard(valve,gearbox,etc)" ? "valve" : section);
    }
    return dirs;
}

// Each section gets a server of its own, with the INI written before the plug-in is loaded and the
// weapon table read after the map is.
TEST(SampleIniOnAClient, EveryWeaponDrawsABeamAtLeastOneUnitWideAtTheDefaultSizes) {
    const std::string sample = ReadAll(std::string(EMBERLINE_SOURCE_DIR) + "/dist/emberline_mm.ini");
    const std::vector<std::string> dirs = GameDirsOfSections(sample);
    ASSERT_EQ(dirs, (std::vector<std::string>{"valve", "cstrike", "tfc", "dod", "ns"}));
    for (const std::string& dir : dirs) {
        SCOPED_TRACE(dir);
        host::ServerFolder folder(dir);
        ASSERT_TRUE(folder.Write("addons/emberline/emberline_mm.ini", sample));
        host::Server server(host::ServerOptions().GameDir(dir));
        ASSERT_TRUE(server.LoadPlugin(EMBERLINE_PLUGIN_PATH)) << server.load_error();
        server.LoadMap(host::MapLayout("m"));
        const float beamSize = server.cvars().GetFloat("emberline_beamsize");
        const float dotSize = server.cvars().GetFloat("emberline_dotsize");
        // The ranges below hold only for these two defaults, so a changed default stops the test
        // here instead of showing up as a fault in the widths.
        ASSERT_EQ(beamSize, 1.0f);
        ASSERT_EQ(dotSize, 0.5f);
        const std::vector<sim::WeaponRow> rows = sim::ReadWeaponTable(server);
        // Without a lower limit an empty table would pass, since the loop below would check
        // nothing.
        EXPECT_GE(rows.size(), 5u);
        for (const sim::WeaponRow& row : rows) {
            SCOPED_TRACE("weapon " + std::to_string(row.id));
            // At size 1 the widths 10 to 20 give 1.0 to 2.0 units. The same widths give a dot of
            // 0.5 to 1.0, for example 14 / 10 x 0.5 = 0.7.
            const sim::WeaponBeam beam = sim::BeamOfWeapon(row.width, beamSize);
            EXPECT_GE(beam.sent.units, 1.0);
            EXPECT_LE(beam.sent.units, 2.0);
            EXPECT_FALSE(beam.unlimited.wrapped);
            EXPECT_EQ(sim::BeamWidthWarning(row.id, row.width, beamSize), "");
            // The dot: half its sprite to all of it.
            const double dot = row.width / 10.0 * dotSize;
            EXPECT_GE(dot, 0.5);
            EXPECT_LE(dot, 1.0);
        }
    }
}

// Alice and Bob on one side, Alice holding weapon 7, in a run of the given
// INI; Bob is sent her beam.
class SimWarnings : public testing::Test {
protected:
    // The INI must be in the folder before the run that names it. Extra events go at the end of
    // the scenario, so each needs its own line break. Warnings do not fail a run: the exit code is
    // expected to be 0 with or without them.
    sim::RunResult Run(const std::string& ini, const std::string& events = std::string()) {
        dir_.Write("t.ini", ini);
        sim::RunResult r = sim_test::RunText(
            "gamedir cstrike\nini t.ini\nduration 1\nmap m\n  wall 300 -500 0 310 500 200\n"
            "player 1 Alice model=gign weapon=7 origin=0,0,36\n"
            "player 2 Bob model=gign weapon=22 origin=0,100,36\n"
            "aim 1 0 yaw 0\naim 2 0 yaw 0\n" + events,
            dir_);
        EXPECT_TRUE(r.error.empty()) << r.error;
        EXPECT_EQ(r.exitCode, 0);
        return r;
    }
    // The counts of the last second. Bob is at 1 among the viewers but at 2 among the picture's
    // panels.
    static const sim::ViewerCounts& Bob(const sim::RunResult& r) { return r.seconds.back().viewers.at(1).counts; }
    // Alice's beam as Bob's panel of the picture shows it.
    static const sim::Laser* BeamBobGets(const sim::RunResult& r) {
        for (const sim::Laser& l : r.picture.panels.at(2).lasers)
            if (l.kind == sim::LaserKind::kBeam && l.owner == 1)
                return &l;
        return nullptr;
    }

    sim_test::ScratchFolder dir_;
};

// 4 x 1 is a scale of 4, drawn 0.4 units wide. Weapon 22 is wide enough at 14, so exactly one
// warning is due.
TEST_F(SimWarnings, AThinBeamIsNamedCountedAndDrawnAsTheClientDrawsIt) {
    const sim::RunResult r = Run("[cstrike]\n7_width=4\n22_width=14\n");
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0], sim::BeamWidthWarning(7, 4, 1.0f));
    EXPECT_NE(r.warnings[0].find("7_width"), std::string::npos);
    EXPECT_EQ(Bob(r).thin, 1);
    const sim::Laser* beam = BeamBobGets(r);
    ASSERT_NE(beam, nullptr);
    EXPECT_DOUBLE_EQ(beam->DrawnWidth(), 0.4);
}

// The warning tells what an unlimited 300 would become, but the plug-in sends 255, so Bob sees
// 25.5 units and nothing counts as thin.
TEST_F(SimWarnings, ABeamThatWouldWrapIsNamedAndReachesTheClientAtItsWidest) {
    const sim::RunResult r = Run("[cstrike]\n7_width=300\n22_width=14\n");
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_NE(r.warnings[0].find("would arrive as 44"), std::string::npos) << r.warnings[0];
    EXPECT_EQ(Bob(r).thin, 0);
    const sim::Laser* beam = BeamBobGets(r);
    ASSERT_NE(beam, nullptr);
    EXPECT_DOUBLE_EQ(beam->DrawnWidth(), 25.5);
}

// At the starting size of 1 both widths are fine, so these warnings can only come from the change
// at 0.5 seconds.
TEST_F(SimWarnings, ABeamSizeSetDuringTheRunIsCheckedToo) {
    const sim::RunResult r = Run("[cstrike]\n7_width=14\n22_width=14\n", "at 0.5 cvar emberline_beamsize 20\n");
    // Both weapons: 14 x 20 = 280.
    ASSERT_EQ(r.warnings.size(), 2u);
    EXPECT_NE(r.warnings[0].find("weapon 7: 7_width 14 x emberline_beamsize 20"), std::string::npos) << r.warnings[0];
    EXPECT_NE(r.warnings[1].find("weapon 22:"), std::string::npos) << r.warnings[1];
    EXPECT_EQ(Bob(r).thin, 0);
}

// The size is set by a console command here and not by a cvar event; 10 x 2 and 14 x 2 stay well
// inside the limits. The listener gathers the log to show that checking the widths does not put
// the plug-in's weapon table into it.
TEST_F(SimWarnings, WideEnoughBeamsGiveNoWarningAndTheTableIsNotShown) {
    struct Lines : sim::RunListener {
        std::vector<std::string> log;
        void OnLog(double, const std::string& text) override { log.push_back(text); }
    } lines;
    dir_.Write("t.ini", "[cstrike]\n7_width=10\n22_width=14\n");
    const sim::RunResult r = sim_test::RunText(
        "gamedir cstrike\nini t.ini\nduration 1\nmap m\nplayer 1 Alice model=gign weapon=7\n"
        "at 0.5 command emberline_beamsize 2\n",
        dir_, &lines);
    EXPECT_TRUE(r.warnings.empty());
    for (const std::string& line : lines.log)
        EXPECT_EQ(line.find("Currently loaded weapon data"), std::string::npos) << line;
}

}  // namespace
