// The shipped scenarios run against the built plug-in and give the numbers
// their comments promise: the team rule, the chat toggle, the own dot's
// re-aim, alliances, map changes, an owner for every laser, what the lasers
// cost each viewer's updates, and lasers for a few players only.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "scenario_parser.h"
#include "scenario_runner.h"
#include "svg_writer.h"

namespace {

// `cvars`: set after the scenario's own.
sim::RunResult RunShipped(const char* name, const std::vector<sim::KeyValue>& cvars = {}) {
    sim::ParseResult parsed = sim::ParseScenarioFile(std::string(EMBERLINE_SOURCE_DIR) + "/scenarios/" + name);
    EXPECT_TRUE(parsed.ok) << parsed.error;
    parsed.scenario.cvars.insert(parsed.scenario.cvars.end(), cvars.begin(), cvars.end());
    sim::RunOptions options;
    options.pluginPath = EMBERLINE_PLUGIN_PATH;
    return sim::RunScenario(parsed.scenario, options);
}

// The row of one viewer at the end of whole second `second`.
const sim::ViewerCounts* At(const sim::RunResult& r, int second, int viewer) {
    for (const sim::SecondRow& row : r.seconds)
        if (row.second == second)
            for (const sim::ViewerRow& v : row.viewers)
                if (v.viewer == viewer)
                    return &v.counts;
    return nullptr;
}

// Each listed player owns exactly one beam and one dot on the server panel.
void ExpectOneBeamAndDotEach(const sim::Picture& picture, std::initializer_list<int> owners) {
    ASSERT_FALSE(picture.panels.empty());
    std::map<int, int> beams, dots;
    for (const sim::Laser& l : picture.panels[0].lasers)
        ++(l.kind == sim::LaserKind::kBeam ? beams : dots)[l.owner];
    for (int owner : owners) {
        EXPECT_EQ(beams[owner], 1) << "player " << owner;
        EXPECT_EQ(dots[owner], 1) << "player " << owner;
    }
    EXPECT_EQ(beams.count(0) + dots.count(0), 0u) << "a laser without owner";
}

class ShippedScenario : public testing::Test {
protected:
    void Check(const sim::RunResult& r) {
        ASSERT_TRUE(r.error.empty()) << r.error;
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(r.faults.empty()) << r.faults.front();
        EXPECT_EQ(r.frames, 1000);
        ASSERT_EQ(r.seconds.size(), 10u);
        ASSERT_FALSE(r.configLines.empty());
        EXPECT_NE(r.configLines.front().find("Successed!"), std::string::npos) << r.configLines.front();
        ASSERT_TRUE(r.picture.taken);
    }
};

TEST_F(ShippedScenario, CounterStrikeMatchHidesEnemiesUntilEnemySeesIsOn) {
    sim::RunResult r = RunShipped("cs_glass_match.scn");
    Check(r);
    // Second 1, emberline_enemysees 0: Alice (CT) gets her two teammates'
    // lasers and her own dot, re-aimed; the two terrorists' are held back.
    const sim::ViewerCounts* alice = At(r, 1, 1);
    ASSERT_NE(alice, nullptr);
    EXPECT_EQ(alice->sent, 5);
    EXPECT_EQ(alice->team, 4);
    EXPECT_EQ(alice->ownOff, 1);  // her own beam: emberline_show_own_beam 0
    EXPECT_EQ(alice->reaimed, 1);
    const sim::ViewerCounts* carl = At(r, 1, 3);
    ASSERT_NE(carl, nullptr);
    EXPECT_EQ(carl->team, 6);
    // Bob typed hidebeam at 2 s: nothing reaches him at 3 s, all of it
    // counted to his toggle, and showbeam at 4 s brings it back.
    const sim::ViewerCounts* bob = At(r, 3, 2);
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->sent, 0);
    EXPECT_EQ(bob->toggle, 10);
    EXPECT_EQ(bob->team, 0);
    EXPECT_EQ(At(r, 5, 2)->sent, 5);
    // emberline_enemysees 1 from 5 s to 7 s: nobody's lasers are held back.
    for (int viewer : {1, 2, 3}) {
        EXPECT_EQ(At(r, 6, viewer)->team, 0) << viewer;
        EXPECT_EQ(At(r, 6, viewer)->sent, 9) << viewer;
        EXPECT_GT(At(r, 8, viewer)->team, 0) << viewer;
    }
    // Dead at 8 s, Alice gets what the game packed: everything, unfiltered.
    EXPECT_EQ(At(r, 9, 1)->team, 0);
    EXPECT_EQ(At(r, 9, 1)->sent, 8);
    ExpectOneBeamAndDotEach(r.picture, {1, 2, 3, 4, 5});
}

TEST_F(ShippedScenario, TeamFortressAlliancesFollowTheMapAndAreOneWay) {
    sim::RunResult r = RunShipped("tfc_alliances.scn");
    Check(r);
    EXPECT_EQ(r.mapLoads, 2);
    // First map: team 1 counts team 3 as allies, team 3 does not return it.
    EXPECT_EQ(At(r, 2, 1)->sent, 5);  // Ann: own dot, Eve, Cid
    EXPECT_EQ(At(r, 2, 3)->sent, 1);  // Cid: only his own dot
    EXPECT_EQ(At(r, 2, 3)->team, 8);
    // Second map: 2 and 4 allied, the 1-3 alliance ended.
    EXPECT_EQ(At(r, 5, 1)->sent, 3);  // Ann: own dot and Eve
    EXPECT_EQ(At(r, 5, 2)->sent, 3);  // Ben: own dot and Dee
    // Cid on team 2 from 7 s.
    EXPECT_EQ(At(r, 8, 3)->sent, 5);
    // say_team works as say does.
    EXPECT_EQ(At(r, 9, 2)->toggle, 10);
    ExpectOneBeamAndDotEach(r.picture, {1, 2, 3, 4, 5});
}

TEST_F(ShippedScenario, DeathmatchHasNoTeamRuleAndFollowsTheOwnLaserSwitches) {
    sim::RunResult r = RunShipped("dm_bots.scn");
    Check(r);
    for (const sim::SecondRow& row : r.seconds)
        for (const sim::ViewerRow& v : row.viewers)
            EXPECT_EQ(v.counts.team, 0) << row.second << " " << v.name;
    EXPECT_EQ(At(r, 1, 1)->ownOff, 1);
    // emberline_show_own_beam 1 from 2 s: own beam and dot sent, both re-aimed.
    EXPECT_EQ(At(r, 3, 1)->ownOff, 0);
    EXPECT_EQ(At(r, 3, 1)->reaimed, 2);
    EXPECT_EQ(At(r, 5, 1)->toggle, 10);
    // After the map change the bots' lasers are back.
    EXPECT_EQ(At(r, 7, 2)->sent, 10);
    // emberline_fix_own_position 0, then emberline_beam 0: dots only, none
    // re-aimed, each still found to be its owner's.
    EXPECT_EQ(At(r, 9, 1)->sent, 5);
    EXPECT_EQ(At(r, 9, 1)->reaimed, 0);
    ExpectOneBeamAndDotEach(r.picture, {1, 2, 3, 4, 5});
}

TEST_F(ShippedScenario, VipLasersShowOnlyForThePlayersTheAdminTurnsOn) {
    sim::RunResult r = RunShipped("cs_vip_lasers.scn");
    Check(r);
    // Alice and Carl turned on: Bob gets both their lasers, each VIP the
    // other's and his own dot; no laser of Bob or the bot exists.
    for (int second : {1, 4, 6, 8}) {
        EXPECT_EQ(At(r, second, 1)->sent, 3) << second;
        EXPECT_EQ(At(r, second, 2)->sent, 4) << second;
        EXPECT_EQ(At(r, second, 3)->sent, 3) << second;
    }
    for (int viewer : {1, 2, 3})
        EXPECT_EQ(At(r, 9, viewer)->sent, 5) << "Bob turned on at 8 s, viewer " << viewer;
    ExpectOneBeamAndDotEach(r.picture, {1, 3});
    ASSERT_FALSE(r.picture.panels.empty());
    for (const sim::Laser& l : r.picture.panels[0].lasers)
        EXPECT_TRUE(l.owner == 1 || l.owner == 3) << "a laser of player " << l.owner;
}

TEST(ShippedScenarioPicture, IsSelfContainedWithOnePanelPerChosenViewer) {
    sim::RunResult r = RunShipped("cs_glass_match.scn");
    ASSERT_TRUE(r.picture.taken);
    ASSERT_EQ(r.picture.panels.size(), 4u);  // the server, then panels 1 2 3
    EXPECT_EQ(r.picture.panels[2].viewer, 2);
    EXPECT_TRUE(r.picture.panels[2].lasers.empty());  // Bob's hidebeam at t = 3
    const std::string svg = sim::RenderSvg(r.picture);
    EXPECT_EQ(svg.find("<image"), std::string::npos);
    EXPECT_EQ(svg.find("href"), std::string::npos);
    EXPECT_EQ(svg.find("@import"), std::string::npos);
    EXPECT_NE(svg.find("What Bob (2) receives"), std::string::npos);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

TEST(ScenarioRun, ReportsAPluginThatDoesNotLoad) {
    sim::ParseResult parsed =
        sim::ParseScenarioFile(std::string(EMBERLINE_SOURCE_DIR) + "/scenarios/cs_glass_match.scn");
    ASSERT_TRUE(parsed.ok);
    sim::RunOptions options;
    options.pluginPath = "/nonexistent/emberline_mm_i386.so";
    sim::RunResult r = sim::RunScenario(parsed.scenario, options);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.error.find("/nonexistent/emberline_mm_i386.so"), std::string::npos) << r.error;
}

TEST(ShippedScenarioBytes, TypicalPlayCostsEveryViewerTheMovingLasersOfHisSide) {
    // Every move sent as it is, and with the moves too small to see held
    // back (the default).
    sim::RunResult exact = RunShipped("cs_typical_play.scn", {{"emberline_move_threshold", "0"}});
    ASSERT_TRUE(exact.error.empty()) << exact.error;
    sim::RunResult r = RunShipped("cs_typical_play.scn");
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_TRUE(exact.faults.empty());
    EXPECT_TRUE(r.faults.empty());
    ASSERT_EQ(exact.totals.size(), 32u);
    ASSERT_EQ(r.totals.size(), 32u);
    for (size_t i = 0; i < r.totals.size(); ++i) {
        const sim::ViewerTotal& t = r.totals[i];
        SCOPED_TRACE(t.name);
        // His side's 31 laser entities (his own beam is held back) all drift:
        // sent as they are, each update carries every one of them, at least
        // a header and a field mask (12 bits) and one moved coordinate (17
        // bits) apiece.
        EXPECT_EQ(exact.totals[i].sums.sent, 31 * exact.totals[i].frames);
        EXPECT_GT(exact.totals[i].laserBits, 31L * (12 + 17) * exact.totals[i].frames);
        // Held back, they are all still sent to him, and some of their moves
        // cost nothing.
        EXPECT_EQ(t.sums.sent, 31 * t.frames);
        EXPECT_GT(t.laserBits, 0);
        EXPECT_LT(t.laserBits, exact.totals[i].laserBits);
    }
    // The per-second rows add up to the run's total.
    double bytes = 0.0;
    for (const sim::SecondRow& row : r.seconds)
        for (const sim::ViewerRow& v : row.viewers)
            if (v.viewer == 1)
                bytes += v.laserBytes;
    EXPECT_DOUBLE_EQ(bytes, r.totals[0].laserBits / 8.0);
}

}  // namespace
