// The scenario parser: what a hand-written file may say, and the message a
// faulty line gets (file, line, what was expected there).
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>

#include "aim_path.h"
#include "scenario_parser.h"

namespace {

namespace fs = std::filesystem;

// Four good lines; the line under test becomes line 5.
const char* kPreamble =
    "gamedir cstrike\n"
    "map de_test\n"
    "wall 0 0 0 10 10 10\n"
    "player 1 Alice team=2\n";

// One faulty line and the error it must give. Both members point at string literals, so copies
// made by the test framework stay valid.
struct BadLine {
    const char* line;
    const char* message;  // after "t.scn:5: "
};

// GoogleTest finds this overload through the namespace of BadLine, so it has to stay beside the
// type. Without it a failure would show the struct as raw bytes instead of the scenario line.
void PrintTo(const BadLine& c, std::ostream* out) {
    *out << "'" << c.line << "'";
}

// "wall_3" for the fourth case, which starts with "wall".
std::string CaseName(const testing::TestParamInfo<BadLine>& info) {
    // Uses the first word only and turns whatever is not a letter or digit into '_', because test
    // names may not hold other characters. The cast matters: isalnum is undefined for negative
    // char values.
    std::string name;
    for (const char* p = info.param.line; *p && *p != ' '; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    // The index keeps names unique where several cases share a first word. It also means that a
    // case inserted in the middle renames those after it; a new one at the end leaves the names
    // alone.
    return name + "_" + std::to_string(info.index);
}

class BadLineTest : public testing::TestWithParam<BadLine> {};

TEST_P(BadLineTest, NamesFileLineAndWhatWasExpected) {
    const BadLine& c = GetParam();
    // The preamble ends in a newline, so the tested text starts on a line of its own. The last
    // argument is the folder for relative INI paths; "/nowhere" serves because no case here gets
    // as far as opening a file.
    sim::ParseResult r = sim::ParseScenarioText(std::string(kPreamble) + c.line + "\n", "t.scn", "/nowhere");
    EXPECT_FALSE(r.ok);
    // Compares the whole message, so a change of wording in the parser has to be made in the table
    // below too.
    EXPECT_EQ(r.error, std::string("t.scn:5: ") + c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BadLineTest,
    testing::Values(
        BadLine{"colour red",
                "unknown key 'colour'; expected title, gamedir, ini, duration, frametime, cvar, panels, picture, map, "
                "worldkey, wall, floor, window, brush, entity, player, bot, aim, walk or at"},
        BadLine{"wall 0 0 0 10 10", "expected 'wall X1 Y1 Z1 X2 Y2 Z2'"},
        BadLine{"wall 0 0 0 10 x 10", "expected a number for a corner of the wall, got 'x'"},
        BadLine{"wall 0 0 0 10 1e999 10", "expected a number for a corner of the wall, got '1e999'"},
        BadLine{"wall 0 0 0 10 nan 10", "expected a number for a corner of the wall, got 'nan'"},
        BadLine{"wall 0 0 0 10 2e6 10",
                "expected a number from -1000000 to 1000000 for a corner of the wall, got '2e6'"},
        BadLine{"floor 0 0 10 10", "expected 'floor X1 Y1 X2 Y2 Z'"},
        BadLine{"window 0 0 0 1 1 1 shiny 100",
                "expected a render mode (normal, color, texture, glow, alpha, additive or 0 to 5), got 'shiny'"},
        BadLine{"window 0 0 0 1 1 1 texture lots", "expected a number for the render amount, got 'lots'"},
        BadLine{"entity", "expected 'entity CLASS [KEY=VALUE...]'"},
        BadLine{"entity info_tfdetect team1_allies", "expected key=value, got 'team1_allies'"},
        BadLine{"player 33 Zed", "expected a player number from 1 to 32, got '33'"},
        BadLine{"player 0 Zed", "expected a player number from 1 to 32, got '0'"},
        BadLine{"bot 2x Zed", "expected a player number from 1 to 32, got '2x'"},
        BadLine{"player 1 Again", "player 1 is already defined on line 4"},
        BadLine{"bot 2 Zed team=blue", "expected a whole number for team, got 'blue'"},
        BadLine{"player 2 Zed hat=red", "unknown player setting 'hat'; expected team, model, weapon or origin"},
        BadLine{"player 2 Zed origin=1,2", "expected x,y,z for origin, got '1,2'"},
        BadLine{"player 2 Zed origin=1,2,up", "expected a number for origin z, got 'up'"},
        BadLine{"duration 0", "expected more than 0 seconds for the duration, got '0'"},
        BadLine{"duration soon", "expected a number for the duration, got 'soon'"},
        BadLine{"frametime 1", "expected a frame time from 0.001 to 0.1 seconds, got '1'"},
        BadLine{"cvar emberline_on", "expected 'cvar NAME VALUE'"},
        BadLine{"ini a.ini elsewhere", "expected 'addons' or 'gamedir' after the INI path, got 'elsewhere'"},
        BadLine{"aim 1 0 yaw 10 pitch 95", "expected a pitch from -89 to 89 degrees, got '95'"},
        BadLine{"aim 1 0 roll 10", "expected 'yaw' or 'point' after the time, got 'roll'"},
        BadLine{"aim 1 0 point 1 2", "expected 'aim N SECONDS point X Y Z'"},
        BadLine{"aim 9 0 yaw 10", "expected a player defined by a 'player' or 'bot' line, got 9"},
        BadLine{"walk 1 2 100 0", "expected 'walk N SECONDS X Y Z'"},
        BadLine{"walk 1 2 100 0 up", "expected a number for the walk's point, got 'up'"},
        BadLine{"walk 9 2 100 0 36", "expected a player defined by a 'player' or 'bot' line, got 9"},
        BadLine{"at -1 say 1 hi", "expected a time of 0 seconds or more, got '-1'"},
        BadLine{"at 1 dance 1",
                "unknown event 'dance'; expected say, say_team, weapon, team, model, dies, respawns, leaves, joins, "
                "cvar, command or map"},
        BadLine{"at 1 say 7 hi", "expected a player defined by a 'player' or 'bot' line, got 7"},
        BadLine{"at 1 say 40 hi", "expected a player number from 1 to 32, got '40'"},
        BadLine{"at 1 weapon 1 ak", "expected a whole number for the weapon id, got 'ak'"},
        BadLine{"at 1 dies", "expected 'at SECONDS dies N'"},
        BadLine{"at 1 map nowhere", "expected a map defined by a 'map' line, got 'nowhere'"},
        BadLine{"map de_test", "map 'de_test' is already defined on line 2"},
        BadLine{"panels 1 x", "expected a player number from 1 to 32, got 'x'"}),
    CaseName);

// These faults depend on what the rest of the file holds or lacks, so each case brings its own
// complete text instead of following the preamble.
TEST(ScenarioParser, WholeFileFaults) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The last two cases differ on purpose: player 3 exists but is a bot, which gets its own
    // explanation, while player 4 is not defined at all. Both errors name the line of the panels
    // key.
    const Case cases[] = {
        {"gamedir valve\nwall 0 0 0 1 1 1\n", "t.scn:2: expected a 'map NAME' line before 'wall'"},
        {"gamedir valve\nplayer 1 A\n", "t.scn:2: expected at least one 'map NAME' line"},
        {"map m\nbot 3 B\npanels 3\n", "t.scn:3: expected a human player for a panel (bots receive no updates), got 3"},
        {"map m\npanels 4\n", "t.scn:2: expected a player defined by a 'player' line, got 4"},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a failure, and the streamed
    // text shows which one failed.
    for (const Case& c : cases) {
        sim::ParseResult r = sim::ParseScenarioText(c.text, "t.scn", "/nowhere");
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
    }
}

// The relative name is resolved against the folder given as the third argument, and the message
// shows the joined path. The expected text is built with the same path library, so separators
// match on each platform. The test relies on no file of that name lying in the temporary folder.
TEST(ScenarioParser, MissingIniIsReportedWithItsFullPath) {
    const fs::path base = fs::temp_directory_path();
    sim::ParseResult r = sim::ParseScenarioText("ini no-such-file.ini\nmap m\n", "t.scn", base.string());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "t.scn:1: expected a readable INI file, cannot open '" +
                           (base / "no-such-file.ini").lexically_normal().string() + "'");
}

TEST(ScenarioParser, ReadsEveryKindOfLine) {
    // The lines are deliberately out of order: the floor's larger corner comes first, and the aim,
    // walk and event times are not ascending. The checks below depend on that to show that the
    // parser sorts.
    const std::string text =
        "# a comment\n"
        "title Two maps # and a hash kept in the title\n"
        "gamedir tfc\n"
        "ini none\n"
        "duration 4.5   # trailing comment\n"
        "frametime 0.02\n"
        "cvar emberline_enemysees 1\n"
        "panels 2\n"
        "picture 1.5\n"
        "map one\n"
        "  worldkey skyname desert\n"
        "  floor 10 10 -10 -10 0\n"
        "  window 0 0 0 4 -100 100 texture 80\n"
        "  brush func_illusionary 0 0 0 1 1 1 additive 150 targetname=glass\n"
        "  entity info_tfdetect team1_allies=4\n"
        "map two\n"
        "bot 1 B team=3 weapon=6 model=sniper origin=1,2,36\n"
        "player 2 A\n"
        "aim 2 2 point 100 0 64\n"
        "aim 2 0 yaw 90 pitch -10\n"
        "walk 2 3 0 100 36\n"
        "walk 2 1 0 50 36\n"
        "at 3 map two\n"
        "at 1 say 2 hidebeam #1 please\n"
        "at 2 command emberline_show_ini\n"
        "at 2 cvar emberline_beam 0\n";
    sim::ParseResult r = sim::ParseScenarioText(text, "t.scn", "/nowhere");
    ASSERT_TRUE(r.ok) << r.error;
    const sim::Scenario& s = r.scenario;
    // In a title the '#' is part of the text, whereas the duration line further down loses
    // everything from its '#' on.
    EXPECT_EQ(s.title, "Two maps # and a hash kept in the title");
    EXPECT_EQ(s.gameDir, "tfc");
    EXPECT_EQ(s.iniPlace, sim::IniPlace::kNone);
    EXPECT_DOUBLE_EQ(s.duration, 4.5);
    EXPECT_DOUBLE_EQ(s.frametime, 0.02);
    EXPECT_DOUBLE_EQ(s.pictureTime, 1.5);
    ASSERT_EQ(s.maps.size(), 2u);
    // Shapes keep the order of the file, here floor, window, brush. The worldkey and entity lines
    // between them do not take a place in this list.
    const sim::MapDef& one = s.maps[0];
    ASSERT_EQ(one.shapes.size(), 3u);
    // Corners in any order give the same box; a floor is 8 units thick.
    EXPECT_EQ(one.shapes[0].mins, Vector(-10, -10, -8));
    EXPECT_EQ(one.shapes[0].maxs, Vector(10, 10, 0));
    // Mode words become their position in the list normal, color, texture, glow, alpha, additive,
    // counted from 0: texture gives 2 and additive, below, gives 5.
    EXPECT_EQ(one.shapes[1].rendermode, 2);
    // The window's corners are (0, 0, 0) and (4, -100, 100). The smaller value is taken per axis,
    // so y comes from the second corner and x and z from the first.
    EXPECT_EQ(one.shapes[1].mins, Vector(0, -100, 0));
    EXPECT_EQ(one.shapes[2].className, "func_illusionary");
    EXPECT_EQ(one.shapes[2].rendermode, 5);
    // The key=value text after the render amount lands in extra; the mode and the amount
    // themselves do not.
    ASSERT_EQ(one.shapes[2].extra.size(), 1u);
    EXPECT_EQ(one.shapes[2].extra[0].value, "glass");
    ASSERT_EQ(one.entities.size(), 1u);
    EXPECT_EQ(one.entities[0].keys[0].key, "team1_allies");
    // Looked up by player number, not by position in the file.
    const sim::PlayerDef* bot = s.FindPlayer(1);
    ASSERT_NE(bot, nullptr);
    EXPECT_TRUE(bot->bot);
    EXPECT_EQ(bot->team, 3);
    EXPECT_EQ(bot->weapon, 6);
    EXPECT_EQ(bot->origin, Vector(1, 2, 36));
    const sim::PlayerDef* human = s.FindPlayer(2);
    ASSERT_NE(human, nullptr);
    ASSERT_EQ(human->aim.size(), 2u);
    EXPECT_EQ(human->aim[0].time, 0.0);  // sorted by time
    // The key at 2 s was written first with 'point', so finding lookAt at index 1 shows that the
    // whole key moved in the sort, not just its time.
    EXPECT_TRUE(human->aim[1].lookAt);
    ASSERT_EQ(human->walk.size(), 2u);
    EXPECT_EQ(human->walk[0].time, 1.0);  // sorted by time
    EXPECT_EQ(human->walk[1].origin, Vector(0, 100, 36));
    // Events in time order; chat text keeps its '#'.
    ASSERT_EQ(s.events.size(), 4u);
    EXPECT_EQ(s.events[0].kind, sim::EventKind::kSay);
    EXPECT_EQ(s.events[0].text, "hidebeam #1 please");
    // The file gives the times 3, 1, 2, 2. The command and the cvar share 2 s, and the command,
    // written first, stays first, so events at equal times keep the order of the file.
    EXPECT_EQ(s.events[1].kind, sim::EventKind::kCommand);
    EXPECT_EQ(s.events[3].kind, sim::EventKind::kMap);
}

TEST(ScenarioParser, TakesWindowsLineEndsAndAByteOrderMark) {
    // The last hex escape ends only because 'g' is not a hex digit; a first key starting with a
    // letter from a to f would be swallowed into it. The chat event also stands before the line
    // that defines player 1, so players named by events may be defined later.
    sim::ParseResult r =
        sim::ParseScenarioText("\xEF\xBB\xBFgamedir tfc\r\nmap m\r\nat 1 say 1 hi there\r\nplayer 1 A\r\n", "t.scn", "/");
    // A byte order mark left in place would make the first key unknown and fail here.
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.scenario.gameDir, "tfc");
    ASSERT_EQ(r.scenario.events.size(), 1u);
    // A carriage return left on the line would show up at the end of this text.
    EXPECT_EQ(r.scenario.events[0].text, "hi there");
}

// Only parses, without running anything. The list is kept by hand, so a new scenario has to be
// added to be covered here.
TEST(ScenarioParser, ShippedScenariosParse) {
    for (const char* name : {"cs_glass_match.scn", "tfc_alliances.scn", "dm_bots.scn", "cs_typical_play.scn"}) {
        sim::ParseResult r = sim::ParseScenarioFile(std::string(EMBERLINE_SOURCE_DIR) + "/scenarios/" + name);
        EXPECT_TRUE(r.ok) << r.error;
    }
}

// ViewAnglesAt returns pitch in x and yaw in y, in degrees.
TEST(AimPath, InterpolatesAnglesTheShortWayAndPointsInAStraightLine) {
    sim::AimKey a, b;
    a.time = 0.0;
    a.yaw = 350.0f;
    b.time = 2.0;
    b.yaw = 10.0f;
    b.pitch = 20.0f;
    const Vector eye(0, 0, 0);
    // From 350 to 10 the plain difference is -340, which wraps to +20. Half of that added to 350
    // gives 360, and the result is not folded back to 0. Pitch goes from its default of 0 to 20,
    // hence 10.
    Vector mid = sim::ViewAnglesAt({a, b}, 1.0, eye);
    EXPECT_FLOAT_EQ(mid.y, 360.0f);  // through 0, not back through 180
    EXPECT_FLOAT_EQ(mid.x, 10.0f);
    // Held before the first key and after the last.
    EXPECT_FLOAT_EQ(sim::ViewAnglesAt({a, b}, -1.0, eye).y, 350.0f);
    // After the last key its own yaw comes back, 10 and not 370.
    EXPECT_FLOAT_EQ(sim::ViewAnglesAt({a, b}, 5.0, eye).y, 10.0f);

    // Keys with lookAt blend the target points first and turn the result into angles afterwards,
    // so the view depends on the eye position. The first key keeps its default time, which the
    // check at 0.5 takes to be 0.
    sim::AimKey p, q;
    p.lookAt = q.lookAt = true;
    p.point = Vector(100, -100, 0);
    q.time = 1.0;
    q.point = Vector(100, 100, 0);
    // Half way the point is (100, 0, 0): straight ahead along +x.
    Vector half = sim::ViewAnglesAt({p, q}, 0.5, eye);
    // Compared with a tolerance because these angles are computed from a direction and need not
    // come out exact.
    EXPECT_NEAR(half.y, 0.0f, 1e-4);
    EXPECT_NEAR(half.x, 0.0f, 1e-4);
    // Looking down at a point below is a positive pitch.
    EXPECT_NEAR(sim::AnglesToward(eye, Vector(100, 0, -100)).x, 45.0f, 1e-4);
}

TEST(WalkPath, WalksFromTheOriginThroughEachKeyInStraightLines) {
    sim::PlayerDef p;
    p.origin = Vector(0, 0, 36);
    sim::WalkKey a, b;
    a.time = 2.0;
    a.origin = Vector(100, 0, 36);
    b.time = 3.0;
    b.origin = Vector(100, 50, 36);
    // Assigned directly, without the parser that sorts keys, so they have to be listed in time
    // order here.
    p.walk = {a, b};
    const struct {
        double time;
        Vector origin;
    } cases[] = {
        {0.0, Vector(0, 0, 36)},     // at the player's origin at the start
        {1.0, Vector(50, 0, 36)},    // half way to the first key
        {2.0, Vector(100, 0, 36)},
        {2.5, Vector(100, 25, 36)},  // on from the first key to the second
        {9.0, Vector(100, 50, 36)},  // the last key holds
    };
    // Exact comparison works because the fractions used are 0, 0.5 and 1, which floating point
    // holds exactly. At 2.5 s he is half way from y 0 to y 50, so y is 25.
    for (const auto& c : cases)
        EXPECT_EQ(sim::OriginAt(p, c.time), c.origin) << "at " << c.time << " s";
    // With no keys there is nothing to walk towards, so the time no longer matters.
    p.walk.clear();
    EXPECT_EQ(sim::OriginAt(p, 5.0), p.origin) << "no walk: he stands";
}

}  // namespace
