// The running mod, found from the game directory, decides who is on one
// side; with "emberline_enemysees 0" a viewer is sent another player's laser
// only when the mod counts them as one side. The map tells Team Fortress
// alliances and Opposing Force capture-the-flag.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "scenario_support.h"

namespace {

using e2e::ScenarioServer;
using host::KeyValues;
using host::PlayerOptions;

struct SideCase {
    const char* name;
    const char* gameDir;
    KeyValues mapEntity;  // one point entity of the map, when not empty
    PlayerOptions viewer;
    PlayerOptions owner;
    bool shown;
};

void PrintTo(const SideCase& c, std::ostream* os) { *os << c.name; }

class WhoSeesWhom : public ::testing::TestWithParam<SideCase> {};

// Viewer 1 and owner 2 both hold a laser; what is the viewer sent of the
// owner's beam and dot?
TEST_P(WhoSeesWhom, AnotherPlayersLaserIsShownOnlyToHisSide) {
    const SideCase& c = GetParam();
    ScenarioServer s(c.gameDir);
    host::MapLayout map = e2e::RangeMap("mod_map");
    if (!c.mapEntity.empty())
        map.Entity(c.mapEntity);
    s.MapLoads(map);
    s.JoinsWithLaser(1, c.viewer);
    s.JoinsWithLaser(2, c.owner);
    s.server.RunFrame();

    const e2e::Laser laser = s.LaserOf(2);
    ASSERT_NE(laser.beam, nullptr);
    ASSERT_NE(laser.dot, nullptr);
    host::Player viewer = s.server.Player(1);
    EXPECT_EQ(viewer.Sees(laser.beam), c.shown);
    EXPECT_EQ(viewer.Sees(laser.dot), c.shown);
    EXPECT_TRUE(viewer.Sees(s.LaserOf(1).dot)) << "his own dot is his own business";
}

const KeyValues kTfDetect = {{"classname", "info_tfdetect"}, {"team1_allies", "4"}, {"team3_allies", "0"}};

INSTANTIATE_TEST_SUITE_P(
    Mods, WhoSeesWhom,
    ::testing::Values(
        // Counter-Strike: the side comes from the player model.
        SideCase{"cs_ct_and_ct", "cstrike", {}, {"A", "gign", 0}, {"B", "urban", 0}, true},
        SideCase{"cs_ct_and_t", "cstrike", {}, {"A", "gign", 0}, {"B", "terror", 0}, false},
        SideCase{"cs_gign_and_guerilla", "cstrike", {}, {"A", "gign", 0}, {"B", "guerilla", 0}, false},
        SideCase{"cs_t_and_t", "cstrike", {}, {"A", "arctic", 0}, {"B", "leet", 0}, true},
        SideCase{"cs_capital_Arctic_is_not_arctic", "cstrike", {}, {"A", "gign", 0}, {"B", "Arctic", 0}, true},
        SideCase{"cs_one_letter_model_is_everyones_mate", "cstrike", {}, {"A", "terror", 0}, {"B", "x", 0}, true},
        SideCase{"cs_teams_do_not_matter", "cstrike", {}, {"A", "gign", 1}, {"B", "sas", 2}, true},
        // Team Fortress: teams, and the alliances of the map's detector,
        // which are one-way.
        SideCase{"tfc_same_team", "tfc", {}, {"A", "civilian", 2}, {"B", "scout", 2}, true},
        SideCase{"tfc_other_team", "tfc", {}, {"A", "civilian", 1}, {"B", "scout", 3}, false},
        SideCase{"tfc_team1_allied_with_3", "tfc", kTfDetect, {"A", "civilian", 1}, {"B", "scout", 3}, true},
        SideCase{"tfc_team3_not_allied_with_1", "tfc", kTfDetect, {"A", "civilian", 3}, {"B", "scout", 1}, false},
        SideCase{"tfc_upper_case_key_counts", "tfc", {{"classname", "info_tfdetect"}, {"TEAM2_ALLIES", "1"}},
                 {"A", "civilian", 2}, {"B", "scout", 1}, true},
        SideCase{"tfc_upper_case_class_does_not", "tfc", {{"classname", "INFO_TFDETECT"}, {"team2_allies", "1"}},
                 {"A", "civilian", 2}, {"B", "scout", 1}, false},
        SideCase{"tfc_alliance_before_classname_is_unseen", "tfc",
                 {{"team2_allies", "1"}, {"classname", "info_tfdetect"}}, {"A", "civilian", 2}, {"B", "scout", 1},
                 false},
        // Only teams 1 to 4 have alliances: a team beyond them (a mod's
        // own extra team) is nobody's ally, even under an all-ones mask.
        SideCase{"tfc_team5_is_nobodys_ally", "tfc", {{"classname", "info_tfdetect"}, {"team1_allies", "-1"}},
                 {"A", "civilian", 1}, {"B", "scout", 5}, false},
        SideCase{"tfc_team5_and_team5", "tfc", {}, {"A", "civilian", 5}, {"B", "scout", 5}, true},
        // Opposing Force: everybody is one side, except on capture-the-flag
        // maps, where the model tells.
        SideCase{"op4_deathmatch", "gearbox", {}, {"A", "barney", 1}, {"B", "otis", 2}, true},
        SideCase{"op4_ctf_off", "gearbox", {{"classname", "info_ctfdetect"}, {"defaultctf", "0"}},
                 {"A", "barney", 1}, {"B", "otis", 2}, true},
        SideCase{"op4_ctf_other_side", "gearbox", {{"classname", "info_ctfdetect"}, {"defaultctf", "1"}},
                 {"A", "barney", 1}, {"B", "otis", 2}, false},
        SideCase{"op4_ctf_same_side", "gearbox", {{"classname", "info_ctfdetect"}, {"defaultctf", "1"}},
                 {"A", "ctf_scientist", 1}, {"B", "otis", 2}, true},
        SideCase{"ctf_key_elsewhere_is_ignored", "valve", {{"classname", "info_ctfdetect"}, {"defaultctf", "1"}},
                 {"A", "barney", 1}, {"B", "otis", 2}, true},
        // Day of Defeat and Natural Selection: teams.
        SideCase{"dod_same_team", "dod", {}, {"A", "x", 1}, {"B", "y", 1}, true},
        SideCase{"dod_other_team", "dod", {}, {"A", "x", 1}, {"B", "y", 2}, false},
        SideCase{"ns_same_team", "ns", {}, {"A", "marine", 1}, {"B", "marine", 1}, true},
        SideCase{"ns_other_team", "ns", {}, {"A", "marine", 1}, {"B", "skulk", 2}, false},
        // Anything else: one side.
        SideCase{"valve_teams_do_not_matter", "valve", {}, {"A", "gordon", 1}, {"B", "barney", 2}, true},
        SideCase{"czero_is_not_cstrike", "czero", {}, {"A", "gign", 0}, {"B", "terror", 0}, true}),
    [](const ::testing::TestParamInfo<SideCase>& info) { return std::string(info.param.name); });

TEST(ModDetection, AGameDirectoryGivenAsAPathIsItsLastComponent) {
    ScenarioServer s("cstrike", std::string(), host::ServerOptions(), "/srv/hlds/cstrike");
    s.MapLoads();
    s.JoinsWithLaser(1, {"A", "gign"});
    s.JoinsWithLaser(2, {"B", "terror"});
    s.server.RunFrame();

    ASSERT_TRUE(s.ShowsLaser(2)) << "the profiles came from cstrike/";
    EXPECT_FALSE(s.server.Player(1).Sees(s.LaserOf(2).dot)) << "Counter-Strike sides";
}

TEST(ModDetection, CapitalisedCStrikeIsCounterStrike) {
    ScenarioServer s("CStrike");
    s.MapLoads();
    s.JoinsWithLaser(1, {"A", "gign"});
    s.JoinsWithLaser(2, {"B", "terror"});
    s.server.RunFrame();

    ASSERT_TRUE(s.ShowsLaser(2));
    EXPECT_FALSE(s.server.Player(1).Sees(s.LaserOf(2).dot));
}

TEST(NaturalSelection, TheCommanderAndThoseWithoutATeamShowNoLaser) {
    ScenarioServer s("ns");
    s.MapLoads();
    s.JoinsWithLaser(1, {"Marine", "marine", 1});
    s.JoinsWithLaser(2, {"Comm", "Commander", 1});
    s.JoinsWithLaser(3, {"Ready room", "marine", 0});
    s.server.RunFrame();

    EXPECT_TRUE(s.ShowsLaser(1));
    EXPECT_EQ(s.LaserOf(2).beam, nullptr);
    EXPECT_EQ(s.LaserOf(2).dot, nullptr);
    EXPECT_EQ(s.LaserOf(3).dot, nullptr);

    // The commander climbs out of his chair: a marine model, a laser.
    s.server.Player(2).SetModel("marine");
    s.server.RunFrame();
    EXPECT_TRUE(s.ShowsLaser(2));
    // The ready-room player joins a team.
    s.server.Player(3).SetTeam(1);
    s.server.RunFrame();
    EXPECT_TRUE(s.ShowsLaser(3));
}

TEST(OpposingForce, CaptureTheFlagLastsOnlyForItsMap) {
    ScenarioServer s("gearbox");
    s.MapLoads(e2e::RangeMap("op4ctf_wonderland").Entity({{"classname", "info_ctfdetect"}, {"defaultctf", "1"}}));
    s.JoinsWithLaser(1, {"A", "barney"});
    s.JoinsWithLaser(2, {"B", "otis"});
    s.server.RunFrame();
    ASSERT_FALSE(s.server.Player(1).Sees(s.LaserOf(2).dot));

    s.MapLoads(e2e::RangeMap("op4_bootcamp"));
    for (int i : {1, 2})
        s.Ready(s.server.Player(i), e2e::kLaserWeapon);
    s.server.RunFrame();
    EXPECT_TRUE(s.server.Player(1).Sees(s.LaserOf(2).dot));
}

TEST(TeamFortress, AlliancesStayIntoAMapThatSetsNone) {
    ScenarioServer s("tfc");
    s.MapLoads(e2e::RangeMap("2fort").Entity(kTfDetect));
    s.JoinsWithLaser(1, {"A", "civilian", 1});
    s.JoinsWithLaser(2, {"B", "scout", 3});
    s.server.RunFrame();
    ASSERT_TRUE(s.server.Player(1).Sees(s.LaserOf(2).dot));

    s.MapLoads(e2e::RangeMap("well"));  // no detector
    for (int i : {1, 2})
        s.Ready(s.server.Player(i), e2e::kLaserWeapon);  // back on their teams
    s.server.RunFrame();
    EXPECT_TRUE(s.server.Player(1).Sees(s.LaserOf(2).dot));
    EXPECT_FALSE(s.server.Player(2).Sees(s.LaserOf(1).dot));
}

}  // namespace
