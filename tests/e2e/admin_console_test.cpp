// An admin at the console (or rcon, or an admin plug-in's server_cmd) asks
// why somebody sees no laser and steers one player's laser: emberline_status,
// emberline_player and emberline_laser_default, through the simulated
// server as the engine splits the lines.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "scenario_support.h"

namespace {

using e2e::kLaserWeapon;
using e2e::kPlainWeapon;
using e2e::kSurePoll;
using e2e::Laser;
using e2e::ScenarioServer;
using e2e::Seen;
using host::LogChannel;
using host::PlayerOptions;

// What one console command printed: Metamod's lines as the plug-in handed
// them over. Each is one whole line: no line end of its own, so the console
// shows no blank line after it.
std::vector<std::string> Console(ScenarioServer& s, const std::string& line) {
    // Both logs grow for as long as the server lives, so their sizes are noted first. Only what
    // lies past these marks afterwards belongs to this command. With 5 lines before and 8 after,
    // the result is the lines at 5, 6 and 7.
    const size_t before = s.server.logs().metamod(LogChannel::kConsole).size();
    const size_t shownBefore = s.server.logs().console_lines().size();
    s.server.Command(line);
    const std::vector<std::string>& all = s.server.logs().metamod(LogChannel::kConsole);
    std::vector<std::string> printed(all.begin() + static_cast<long>(before), all.end());
    const std::vector<std::string> shown = s.server.logs().console_lines();
    // Checks the two logs against each other in every test that calls this: a line printed twice,
    // a blank one or one missing from the console makes the slices differ. It is an EXPECT, so the
    // caller still gets the lines and goes on.
    EXPECT_EQ(std::vector<std::string>(shown.begin() + static_cast<long>(shownBefore), shown.end()), printed)
        << "every line on the console once, none blank";
    return printed;
}

// emberline_status read as an admin reads it: the columns where the header
// puts them.
struct Status {
    // ReadStatus fills this from kColumns, not from the printed text, so a title missing on the
    // console still has its place here and the indexes match those of the row cells.
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;  // cells in header order
    std::string summary;
    // True only if the last line is exactly "--EOL--"; it stays false when the output was too
    // short to read.
    bool ended = false;

    // Compares the slot as text with the first cell, which is already trimmed, so "1" finds a
    // right-aligned 1. The pointer leads into rows and holds only while this Status lives and rows
    // is not changed. Null means no such row.
    const std::vector<std::string>* Row(const std::string& slot) const {
        for (const auto& r : rows)
            if (r[0] == slot)
                return &r;
        return nullptr;
    }
    // A failed lookup comes back as text instead of stopping the test, so the EXPECT_EQ around it
    // prints which row or column was missing. Indexing the row with a header position stays in
    // range because ReadStatus gives every row one cell for each column.
    std::string Cell(const std::string& slot, const std::string& column) const {
        const std::vector<std::string>* r = Row(slot);
        if (!r)
            return "<no row " + slot + ">";
        for (size_t i = 0; i < header.size(); ++i)
            if (header[i] == column)
                return (*r)[i];
        return "<no column " + column + ">";
    }
};

std::string Trim(const std::string& text) {
    size_t b = text.find_first_not_of(' ');
    // Text of blanks alone, or none, has to leave here: substr would throw on a start of npos.
    // Otherwise "  7 " gives b = 2 and a last position of 2, so one character, "7".
    if (b == std::string::npos)
        return "";
    return text.substr(b, text.find_last_not_of(' ') - b + 1);
}

// The order must be the printed order from left to right, because ReadStatus ends each cell where
// the next column in this list starts.
const char* const kColumns[] = {"slot", "userid", "name", "auth ID", "kind", "side", "weapon", "laser", "sees"};

// Runs the command and cuts every row at the positions where the titles stand in the first line.
// Cutting by position instead of by blanks is what lets an empty name or a value of two words,
// such as "not allowed", stay one cell.
Status ReadStatus(ScenarioServer& s) {
    Status st;
    const std::vector<std::string> lines = Console(s, "emberline_status");
    // Header, summary and end mark are the least there can be, and with no player there are
    // exactly these three. Anything shorter returns an empty Status, which keeps the indexing from
    // both ends below in range.
    if (lines.size() < 3) {
        ADD_FAILURE() << "emberline_status printed " << lines.size() << " lines";
        return st;
    }
    std::vector<size_t> starts;
    for (const char* c : kColumns) {
        size_t at = lines[0].find(c);
        EXPECT_NE(at, std::string::npos) << c << " in " << lines[0];
        // The missing title has already failed the test. The 0 keeps the list as long as kColumns,
        // so the cutting below can go on.
        starts.push_back(at == std::string::npos ? 0 : at);
        st.header.push_back(c);
    }
    // A slot number may begin to the left of its title, so the first cell takes everything from
    // the start of the line.
    starts[0] = 0;  // right-aligned numbers
    // Leaves out the header in front and the summary and end mark behind. Four players make 7
    // lines, and l runs from 1 to 4.
    for (size_t l = 1; l + 2 < lines.size(); ++l) {
        const std::string& line = lines[l];
        std::vector<std::string> cells;
        for (size_t i = 0; i < starts.size(); ++i) {
            // A cell that ran over its width would push the next one off
            // its column: the byte before every column is a blank.
            if (i > 0) {
                // The '?' stands for a line that ends before this column, which fails the check as
                // well. If the title was not found, its start is 0 and the unsigned subtraction
                // wraps to the largest size, so the '?' is chosen and nothing is read out of
                // range.
                EXPECT_EQ(line.size() > starts[i] - 1 ? line[starts[i] - 1] : '?', ' ')
                    << "column " << kColumns[i] << " of " << line;
            }
            size_t end = i + 1 < starts.size() ? starts[i + 1] : line.size();
            // A line too short to reach this column gives an empty cell, since substr would throw
            // on a start past the end. The row keeps its full number of cells either way.
            cells.push_back(starts[i] < line.size() ? Trim(line.substr(starts[i], end - starts[i])) : "");
        }
        st.rows.push_back(cells);
    }
    st.summary = lines[lines.size() - 2];
    st.ended = lines.back() == "--EOL--";
    return st;
}

// Demands a single line, so a command that prints the usage and then something more does not pass.
bool IsUsage(const std::vector<std::string>& printed) {
    return printed.size() == 1 && printed[0].find("usage: emberline_player") != std::string::npos;
}

// --- emberline_status -------------------------------------------------------

TEST(Status, ListsEveryPlayerInSlotOrderWithAlignedColumnsThenASummaryAndTheEnd) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    const std::string longName = "Abcdefghijklmnopqrstuvwxyz01234";  // the engine's 31 bytes
    s.JoinsWithLaser(1, {"Alice", "gign"});
    s.BotJoinsWithLaser(2, {"Bot", "terror"});
    s.JoinsWithLaser(3, {longName, "sas"});
    s.server.Join(4, {"", "leet"});  // no name, no weapon yet
    // Hiding changes what player 3 sees, not what he shows: his "sees" cell turns to "hidden"
    // below, while the summary still counts him among the 3 showing a laser.
    s.server.Player(3).Says("hidebeam");
    s.server.RunFrame();

    const Status st = ReadStatus(s);
    ASSERT_EQ(st.rows.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(st.rows[i][0], std::to_string(i + 1)) << "slot order";
    // The expected ids are asked of the simulated engine itself, so the test does not depend on
    // how it numbers its players.
    const enginefuncs_t& eng = s.server.engine().table();
    for (int i = 1; i <= 4; ++i) {
        const std::string slot = std::to_string(i);
        EXPECT_EQ(st.Cell(slot, "userid"), "#" + std::to_string(eng.pfnGetPlayerUserId(s.server.Entity(i))));
        EXPECT_EQ(st.Cell(slot, "auth ID"), eng.pfnGetPlayerAuthId(s.server.Entity(i)));
    }
    EXPECT_EQ(st.Cell("1", "name"), "Alice");
    // The 31 letters end after "Abcdefghijklmnopqrst". Uncut, the name would run into the auth ID
    // column and trip the blank check in ReadStatus.
    EXPECT_EQ(st.Cell("3", "name"), longName.substr(0, 20)) << "cut to the column";
    EXPECT_EQ(st.Cell("4", "name"), "");
    EXPECT_EQ(st.Cell("2", "auth ID"), "BOT");
    EXPECT_EQ(st.Cell("1", "kind"), "human");
    EXPECT_EQ(st.Cell("2", "kind"), "bot");
    // Counter-Strike's sides by model: counter-terrorists 1, terrorists 2.
    EXPECT_EQ(st.Cell("1", "side"), "1");
    EXPECT_EQ(st.Cell("2", "side"), "2");
    EXPECT_EQ(st.Cell("1", "weapon"), std::to_string(kLaserWeapon));
    EXPECT_EQ(st.Cell("4", "weapon"), "none");
    EXPECT_EQ(st.Cell("1", "laser"), "shows");
    EXPECT_EQ(st.Cell("2", "laser"), "shows");
    EXPECT_EQ(st.Cell("4", "laser"), "weapon no laser");
    EXPECT_EQ(st.Cell("1", "sees"), "shown");
    EXPECT_EQ(st.Cell("3", "sees"), "hidden");
    // rfind with position 0 can only match at the very start, so this asks whether the summary
    // begins with the text; what follows "lasers on" is left open. The 3 are Alice, the bot and
    // the long name, as player 4 holds no weapon.
    EXPECT_EQ(st.summary.rfind("4 players (1 bot), 3 showing a laser, 0 not allowed; lasers on", 0), 0u)
        << st.summary;
    EXPECT_TRUE(st.ended);
}

TEST(Status, AHostileNameCannotBreakTheLine) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    // A line end printed as it is would split the row in two and make two rows below. The percent
    // signs must come out unchanged, which they would not if the name were taken as a format
    // string.
    s.JoinsWithLaser(1, {"two\nlines%s%n", "gign"});
    s.server.RunFrame();
    const Status st = ReadStatus(s);
    ASSERT_EQ(st.rows.size(), 1u);
    EXPECT_EQ(st.Cell("1", "name"), "two?lines%s%n");
    EXPECT_EQ(st.Cell("1", "laser"), "shows");
}

TEST(Status, WithNoPlayerAndOutsideMultiplayerItStillEndsWithTheSummaryAndTheEnd) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    Status st = ReadStatus(s);
    EXPECT_TRUE(st.rows.empty());
    EXPECT_EQ(st.summary.rfind("0 players (0 bots)", 0), 0u) << st.summary;
    EXPECT_TRUE(st.ended);

    // The deathmatch setting of 0 is what makes this game single-player. Gordon joins with the
    // laser weapon in hand and alive, so neither of those reasons comes before the switches in his
    // laser cell.
    ScenarioServer single("valve", std::string(), host::ServerOptions().Deathmatch(0.0f));
    single.MapLoads();
    single.JoinsWithLaser(1, {"Gordon", "gordon"});
    single.server.RunFrame();
    st = ReadStatus(single);
    // The lasers serve nobody in a single-player game, but the admin still
    // sees who is in it, and why he has no laser.
    ASSERT_EQ(st.rows.size(), 1u);
    EXPECT_EQ(st.Cell("1", "name"), "Gordon");
    EXPECT_EQ(st.Cell("1", "side"), "none");
    EXPECT_EQ(st.Cell("1", "laser"), "switched off");
    // One player is written in the singular while 0 bots keeps the plural.
    EXPECT_EQ(st.summary.rfind("1 player (0 bots)", 0), 0u) << st.summary;
    EXPECT_NE(st.summary.find("not a multiplayer game"), std::string::npos) << st.summary;
    EXPECT_TRUE(st.ended);
}

// Why Alice shows no laser: the first reason that applies, in the order an
// admin asks (alive, weapon, the mod's rule, the switches, permission, the
// engine's entity).
struct ReasonCase {
    const char* name;
    // Brings about the state to be explained. It runs when Alice's laser has already had a frame,
    // and the status is read straight afterwards, so a case that needs another frame or a poll
    // must run it itself.
    std::function<void(ScenarioServer&)> apply;
    const char* laser;
};

class StatusReason : public ::testing::TestWithParam<ReasonCase> {};

// Each ordering case sets up later reasons together with the one it expects. A changed order of
// checks in the plug-in then shows as another reason in the cell.
TEST_P(StatusReason, IsTheFirstThatApplies) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    s.JoinsWithLaser(1, {"Alice", "gign"});
    s.server.RunFrame();
    GetParam().apply(s);
    EXPECT_EQ(ReadStatus(s).Cell("1", "laser"), GetParam().laser);
}

// Used alone as a case and also inside others, where it supplies the later reason that must not be
// reported.
void NotAllowed(ScenarioServer& s) { s.server.Command("emberline_player Alice laser off"); }

INSTANTIATE_TEST_SUITE_P(
    Reasons, StatusReason,
    ::testing::Values(
        ReasonCase{"Shows", [](ScenarioServer&) {}, "shows"},
        ReasonCase{"DeadBeforeEverythingElse",
                   [](ScenarioServer& s) {
                       NotAllowed(s);
                       s.server.Player(1).SwitchesTo(kPlainWeapon);
                       s.server.Player(1).Dies();
                   },
                   "not alive"},
        ReasonCase{"WeaponBeforeSwitchesAndPermission",
                   [](ScenarioServer& s) {
                       NotAllowed(s);
                       s.server.Command("emberline_on 0");
                       // The switches are polled, not read at once, so the server has to run long
                       // enough for the plug-in to have seen the new value. Without this the case
                       // would pass even if the switch were checked first.
                       s.server.RunFor(kSurePoll);
                       s.server.Player(1).SwitchesTo(kPlainWeapon);
                   },
                   "weapon no laser"},
        ReasonCase{"SwitchesBeforePermission",
                   [](ScenarioServer& s) {
                       NotAllowed(s);
                       // With beam and dot both at 0 there is nothing left to draw, which counts
                       // as switched off although emberline_on is untouched.
                       s.server.Command("emberline_beam 0");
                       s.server.Command("emberline_dot 0");
                       s.server.RunFor(kSurePoll);
                   },
                   "switched off"},
        ReasonCase{"NotAllowed", NotAllowed, "not allowed"},
        ReasonCase{"WaitingBeforeTheNextFrameDrawsIt",
                   [](ScenarioServer& s) {
                       NotAllowed(s);
                       // This frame takes the beam and dot away. Without it the permission would
                       // be back before they were gone, and there would be nothing to wait for.
                       s.server.RunFrame();
                       s.server.Command("emberline_player Alice laser on");
                   },
                   "waiting entity"},
        ReasonCase{"WaitingForTheCreationBudget",
                   [](ScenarioServer& s) {
                       // Every return to the laser weapon asks for new entities;
                       // the fourth within half a second waits.
                       for (int i = 0; i < 4; ++i) {
                           // Each change of weapon gets its own frame, so the plug-in sees the
                           // laser go and come back in every round and not only the final weapon.
                           s.server.Player(1).SwitchesTo(kPlainWeapon);
                           s.server.RunFrame();
                           s.server.Player(1).SwitchesTo(kLaserWeapon);
                           s.server.RunFrame();
                       }
                   },
                   "waiting entity"}),
    [](const ::testing::TestParamInfo<ReasonCase>& info) { return info.param.name; });

// The last value of each join is the team. Waiting is ruled out by team 0, Boss by the commander
// model although he is on team 1, and Marine passes the mod's rule, so only his row gets as far as
// the switches.
TEST(StatusReasonOfTheMod, TheReadyRoomAndTheCommanderComeBeforeTheSwitches) {
    ScenarioServer s("ns");
    s.MapLoads();
    s.JoinsWithLaser(1, {"Marine", "marine", 1});
    s.JoinsWithLaser(2, {"Waiting", "marine", 0});
    s.JoinsWithLaser(3, {"Boss", "commander", 1});
    // Gives Waiting two later reasons, permission and the switch below, and his row must still
    // name the mod's rule.
    s.server.Command("emberline_player Waiting laser off");
    s.server.Command("emberline_on 0");
    s.server.RunFor(kSurePoll);
    const Status st = ReadStatus(s);
    EXPECT_EQ(st.Cell("1", "laser"), "switched off");
    EXPECT_EQ(st.Cell("2", "laser"), "mod rule");
    EXPECT_EQ(st.Cell("3", "laser"), "mod rule");
    EXPECT_EQ(st.Cell("2", "side"), "0") << "the ready room is team 0";
    EXPECT_NE(st.summary.find("lasers off"), std::string::npos) << st.summary;
}

// --- emberline_player -------------------------------------------------------

// Three teammates with lasers, one of them a bot.
class PlayerCommand : public ::testing::Test {
protected:
    ScenarioServer s{"cstrike"};
    void SetUp() override {
        s.MapLoads();
        s.JoinsWithLaser(1, {"Alice", "gign"});
        s.JoinsWithLaser(2, {"Bob", "urban"});
        s.BotJoinsWithLaser(3, {"Robo", "sas"});
        s.server.RunFrame();
        // The joins have sent messages of their own; clearing them lets a test state that a
        // command sent a player nothing.
        for (int i = 1; i <= 3; ++i)
            s.server.Player(i).ClearReceived();
    }
    // The laser entities of `owner` that viewer v was sent last frame.
    int SentOf(int owner, int viewer) {
        // Looks the entities up at the time of the call. The result runs from 0 to 2, and an
        // entity that does not exist counts as not sent, so 0 alone does not tell hidden from
        // removed.
        const Laser l = s.LaserOf(owner);
        int n = 0;
        for (const edict_t* e : {l.beam, l.dot})
            n += e && s.server.Player(viewer).Sees(e) ? 1 : 0;
        return n;
    }
    int Userid(int index) { return s.server.engine().table().pfnGetPlayerUserId(s.server.Entity(index)); }
};

TEST_F(PlayerCommand, LaserOffRemovesHisBeamAndDotAtHisNextFrameAndOnBringsThemBack) {
    const Laser bob = s.LaserOf(2);
    ASSERT_TRUE(bob.beam && bob.dot);
    // Noted while both exist, because LaserOf cannot lead to them any more once the laser is off.
    const Seen beam(bob.beam), dot(bob.dot);
    // Without this, the zeros after the command would prove nothing.
    ASSERT_EQ(SentOf(2, 1), 2);

    EXPECT_EQ(Console(s, "emberline_player Bob laser off"),
              std::vector<std::string>{"[Emberline] laser off for \"Bob\" (#2)"});
    s.server.RunFrame();
    EXPECT_FALSE(beam.still_live());
    EXPECT_FALSE(dot.still_live());
    EXPECT_FALSE(s.ShowsLaser(2));
    for (int viewer = 1; viewer <= 3; ++viewer)
        EXPECT_EQ(SentOf(2, viewer), 0) << "viewer " << viewer;
    EXPECT_TRUE(s.ShowsLaser(1)) << "the others keep theirs";
    EXPECT_EQ(SentOf(1, 2), 2) << "and he still sees them";
    s.server.RunFor(1.0f);
    EXPECT_FALSE(s.ShowsLaser(2)) << "nothing comes back by itself";

    // Names match without regard to case, and a choice that already holds is answered with "as it
    // was" and not refused.
    EXPECT_EQ(Console(s, "emberline_player bob laser off"),
              std::vector<std::string>{"[Emberline] laser off for \"Bob\" (#2), as it was"});
    EXPECT_EQ(Console(s, "emberline_player #2 LASER ON"),
              std::vector<std::string>{"[Emberline] laser on for \"Bob\" (#2)"});
    s.server.RunFrame();
    EXPECT_TRUE(s.ShowsLaser(2));
    EXPECT_EQ(SentOf(2, 1), 2);
    EXPECT_TRUE(s.RepliesTo(2).empty());
}

TEST_F(PlayerCommand, ViewHideIsHisOwnHidebeamWithoutTheChatReply) {
    ASSERT_GT(SentOf(1, 2), 0);
    EXPECT_EQ(Console(s, "emberline_player Bob view hide"),
              std::vector<std::string>{"[Emberline] view hide for \"Bob\" (#2)"});
    s.server.RunFrame();
    // Bob's own laser is in the sum too: hiding the view takes every laser from his screen, his
    // own included.
    EXPECT_EQ(SentOf(1, 2) + SentOf(2, 2) + SentOf(3, 2), 0);
    EXPECT_EQ(SentOf(2, 1), 2) << "the others still see his laser";
    EXPECT_TRUE(s.server.Player(2).Received("TextMsg").empty());
    EXPECT_EQ(ReadStatus(s).Cell("2", "sees"), "hidden");

    // His own showbeam and the admin's command set the same choice.
    s.server.Player(2).Says("showbeam");
    EXPECT_EQ(ReadStatus(s).Cell("2", "sees"), "shown");
    // The other direction now: hidden by chat, shown again by the admin.
    s.server.Player(2).Says("hidebeam");
    Console(s, "emberline_player Bob view show");
    s.server.RunFrame();
    EXPECT_EQ(SentOf(1, 2), 2);
}

TEST_F(PlayerCommand, AllTakesEveryPlayerAndViewPassesTheBotsBy) {
    EXPECT_EQ(Console(s, "emberline_player @all laser off"),
              std::vector<std::string>{"[Emberline] laser off for all 3 players (3 changed)"});
    s.server.RunFrame();
    EXPECT_EQ(s.EffectCount(), 0);
    // Given while no laser exists, which shows that the view choice is kept apart from the laser
    // choice. The bot is counted in neither number, so 3 players become 2 humans, and his "sees"
    // cell still reads "shown" below.
    EXPECT_EQ(Console(s, "emberline_player @ALL view hide"),
              std::vector<std::string>{"[Emberline] view hide for all 2 humans (2 changed)"});
    EXPECT_EQ(Console(s, "emberline_player @all laser on"),
              std::vector<std::string>{"[Emberline] laser on for all 3 players (3 changed)"});
    s.server.RunFrame();
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(s.ShowsLaser(i)) << i;
    const Status st = ReadStatus(s);
    EXPECT_EQ(st.Cell("1", "sees"), "hidden");
    EXPECT_EQ(st.Cell("3", "sees"), "shown");
}

// A map changes while the lasers are off: the bot's own code puts it back
// in the server past the hooks. It is still a player the admin can see and
// steer, and what he says holds when the lasers come back on.
TEST(PlayerCommandLasersOff, ABotBackFromAMapChangeIsListedAndSteered) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    s.JoinsWithLaser(1, {"Alice", "gign"});
    s.BotJoinsWithLaser(2, {"Bot", "terror"});
    s.server.RunFrame();
    s.server.Command("emberline_on 0");
    s.server.RunFor(e2e::kSurePoll);
    s.MapLoads(e2e::RangeMap("de_aztec"));
    // Only Alice is made ready by the test. The bot has to come back by itself during the run that
    // follows, and his weapon change must wait until then.
    s.Ready(s.server.Player(1), e2e::kLaserWeapon);
    s.server.RunFor(e2e::kSurePoll);
    s.server.Player(2).SwitchesTo(e2e::kLaserWeapon);  // heard once the bot is back

    const Status st = ReadStatus(s);
    ASSERT_EQ(st.rows.size(), 2u) << st.summary;
    EXPECT_EQ(st.Cell("2", "kind"), "bot");
    EXPECT_EQ(st.Cell("2", "laser"), "switched off");
    // Given while the lasers are off for everyone. The last check shows that it was kept, as
    // Alice's laser returns with the switch and the bot's does not.
    EXPECT_EQ(Console(s, "emberline_player Bot laser off"),
              std::vector<std::string>{"[Emberline] laser off for \"Bot\" (#2)"});

    s.server.Command("emberline_on 1");
    s.server.RunFor(e2e::kSurePoll);
    EXPECT_TRUE(s.ShowsLaser(1));
    EXPECT_FALSE(s.ShowsLaser(2));
}

// Every bad call prints one line with the usage and changes nothing.
struct BadCall {
    const char* name;
    const char* line;
    const char* says;  // part of the line printed
};

// The parameter comes through WithParamInterface because PlayerCommand already derives from
// ::testing::Test; TestWithParam would bring in that base a second time. Alice, Bob and Robo are
// there from its SetUp.
class PlayerCommandBadCall : public PlayerCommand, public ::testing::WithParamInterface<BadCall> {};

TEST_P(PlayerCommandBadCall, PrintsTheUsageAndChangesNothing) {
    // Two names that differ only in case make TWIN ambiguous, since names are compared without
    // regard to case.
    s.server.Join(4, {"twin", "gign"});
    s.server.Join(5, {"Twin", "gign"});
    s.server.RunFrame();
    // The whole printed status serves as the state before, so a change to any player's cells or to
    // the summary is caught by one comparison.
    const std::vector<std::string> before = Console(s, "emberline_status");
    const std::vector<std::string> printed = Console(s, GetParam().line);
    EXPECT_TRUE(IsUsage(printed)) << (printed.empty() ? "nothing" : printed[0]);
    if (!printed.empty()) {
        EXPECT_NE(printed[0].find(GetParam().says), std::string::npos) << printed[0];
    }
    // Laser choices take effect at the next frame, so a call carried out by mistake would only now
    // remove a laser.
    s.server.RunFrame();
    EXPECT_EQ(Console(s, "emberline_status"), before);
    EXPECT_TRUE(s.ShowsLaser(1));
    EXPECT_TRUE(s.ShowsLaser(2));
}

// The numbers in "not 0" to "not 5" count the words after the command. Bob:1 laser off is split
// into Bob, the colon, 1, laser and off, which makes 5 where 3 are wanted.
INSTANTIATE_TEST_SUITE_P(
    Calls, PlayerCommandBadCall,
    ::testing::Values(
        BadCall{"NoArguments", "emberline_player", "not 0"},
        BadCall{"OnlyWho", "emberline_player Bob", "not 1"},
        BadCall{"NoValue", "emberline_player Bob laser", "not 2"},
        BadCall{"ExtraArgument", "emberline_player Bob laser off now", "not 4"},
        BadCall{"UnknownName", "emberline_player Carol laser off", "no player is named \"Carol\""},
        BadCall{"NameIsNoPrefix", "emberline_player Bo laser off", "no player is named \"Bo\""},
        BadCall{"AmbiguousName", "emberline_player TWIN laser off", "2 players are named \"TWIN\""},
        BadCall{"UnknownUserid", "emberline_player #99 laser off", "no player has userid #99"},
        BadCall{"UseridZero", "emberline_player #0 laser off", "is no userid"},
        BadCall{"UseridNegative", "emberline_player #-2 laser off", "is no userid"},
        BadCall{"UseridNotANumber", "emberline_player #2x laser off", "is no userid"},
        BadCall{"UseridMarkAlone", "emberline_player # laser off", "is no userid"},
        BadCall{"UnknownAction", "emberline_player Bob beam off", "unknown action \"beam off\""},
        BadCall{"UnknownValue", "emberline_player Bob laser maybe", "unknown action \"laser maybe\""},
        BadCall{"ValueOfTheOtherAction", "emberline_player Bob view on", "unknown action \"view on\""},
        BadCall{"BotForView", "emberline_player Robo view hide", "is a bot"},
        BadCall{"BotByUseridForView", "emberline_player #3 view show", "is a bot"},
        // The tokenizer makes three words of a quoted name with quotes in it.
        BadCall{"QuotesInAQuotedName", "emberline_player \"Bob \"the\" Builder\" laser off", "not 5"},
        // And a colon is a word of its own unless quoted.
        BadCall{"ColonOutsideQuotes", "emberline_player Bob:1 laser off", "not 5"}),
    [](const ::testing::TestParamInfo<BadCall>& info) { return info.param.name; });

TEST(PlayerCommandNames, NamesWithBlanksQuotesAndColonsAreNamedAsTheEngineSplitsTheLine) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    s.JoinsWithLaser(1, {"Big Al", "gign"});
    s.JoinsWithLaser(2, {"Say \"hi\"", "gign"});
    s.JoinsWithLaser(3, {"Al:Cap", "gign"});
    s.server.RunFrame();
    EXPECT_EQ(Console(s, "emberline_player \"big al\" laser off"),
              std::vector<std::string>{"[Emberline] laser off for \"Big Al\" (#1)"});
    EXPECT_EQ(Console(s, "emberline_player \"Al:Cap\" laser off"),
              std::vector<std::string>{"[Emberline] laser off for \"Al:Cap\" (#3)"});
    // A name with quotes in it cannot be typed whole; its userid can.
    EXPECT_TRUE(IsUsage(Console(s, "emberline_player \"Say \"hi\"\" laser off")));
    EXPECT_EQ(Console(s, "emberline_player #2 laser off"),
              std::vector<std::string>{"[Emberline] laser off for \"Say \"hi\"\" (#2)"});
    // One console line holds several commands; the quoted ';' is a name's.
    s.server.Join(4, {"semi;colon", "gign"});
    // The quoted semicolon stays part of the name and the bare one ends the first command, so one
    // input line gives two replies in the order typed.
    EXPECT_EQ(Console(s, "emberline_player \"semi;colon\" view hide; emberline_player #1 laser on"),
              (std::vector<std::string>{"[Emberline] view hide for \"semi;colon\" (#4)",
                                        "[Emberline] laser on for \"Big Al\" (#1)"}));
    s.server.RunFrame();
    EXPECT_TRUE(s.ShowsLaser(1));
    EXPECT_FALSE(s.ShowsLaser(2));
    EXPECT_FALSE(s.ShowsLaser(3));
}

// --- emberline_laser_default ------------------------------------------------

TEST(LaserDefault, AtZeroOnlyPlayersTurnedOnHaveLasersAndAChangeAffectsLaterJoinsOnly) {
    ScenarioServer s("cstrike");
    // Set before anybody joins, because the value is read at the join and would not reach players
    // already there.
    s.server.Command("emberline_laser_default 0");
    s.MapLoads();
    s.JoinsWithLaser(1, {"Vip", "gign"});
    s.JoinsWithLaser(2, {"Guest", "urban"});
    s.BotJoinsWithLaser(3, {"Robo", "sas"});
    s.server.RunFrames(3);
    EXPECT_EQ(s.EffectCount(), 0);

    Console(s, "emberline_player Vip laser on");
    s.server.RunFrame();
    EXPECT_TRUE(s.ShowsLaser(1));
    EXPECT_FALSE(s.ShowsLaser(2));
    EXPECT_FALSE(s.ShowsLaser(3));
    // One beam and one dot, both belonging to Vip.
    EXPECT_EQ(s.EffectCount(), 2);

    // Read at the join: Guest keeps what he got, the next player gets the new.
    s.server.Command("emberline_laser_default 1");
    s.server.RunFrame();
    EXPECT_FALSE(s.ShowsLaser(2));
    s.JoinsWithLaser(4, {"Late", "gign"});
    s.server.RunFrame();
    EXPECT_TRUE(s.ShowsLaser(4));

    // Every join reads it again, the one of a map change too: an admin
    // plug-in turns its VIPs on at each join.
    s.server.Command("emberline_laser_default 0");
    s.MapLoads();
    // The three humans are made ready again after the map change; the bot in slot 3 is left to
    // himself. The count of 0 below therefore covers Vip and Late too, whose permission from the
    // last map is gone.
    for (int i : {1, 2, 4})
        s.Ready(s.server.Player(i), kLaserWeapon);
    s.server.RunFrame();
    EXPECT_EQ(s.EffectCount(), 0);
    const Status st = ReadStatus(s);
    EXPECT_EQ(st.Cell("1", "laser"), "not allowed");
    EXPECT_NE(st.summary.find("joining players get no laser"), std::string::npos) << st.summary;
}

// The setting is never touched here, so this holds its built-in value to letting humans and bots
// alike show a laser.
TEST(LaserDefault, AtItsDefaultEveryJoinMayShowALaserAsBefore) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    s.JoinsWithLaser(1, {"Alice", "gign"});
    s.BotJoinsWithLaser(2, {"Robo", "sas"});
    s.server.RunFrame();
    EXPECT_TRUE(s.ShowsLaser(1));
    EXPECT_TRUE(s.ShowsLaser(2));
    EXPECT_NE(ReadStatus(s).summary.find("joining players may show a laser"), std::string::npos);
}

}  // namespace
