// A server's life with the plug-in loaded: attach, map starts and changes,
// players, bots and proxies coming and going, the admin's cvars and
// commands, and detach. Nothing the plug-in creates may outlive the player
// it belongs to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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
using host::BotRoute;
using host::LogChannel;
using host::Phase;

// One expected registration: the row's place in the table is its place in the registration order,
// and the default is kept as text because the test compares it as a string.
struct CvarRow {
    const char* name;
    const char* defaultValue;
    int flags;
};

// The check runs right after the plug-in loads and before any map, so the cvars have to come from
// the attach itself.
TEST(Attach, RegistersTheCvarsInOrderWithTheirDefaultsAndFlags) {
    const int plain = FCVAR_EXTDLL;
    // Flags are compared for equality, not tested bit by bit, so a cvar that gains or loses a flag
    // fails just like one with a wrong default.
    const int text = FCVAR_EXTDLL | FCVAR_PRINTABLEONLY;
    const std::vector<CvarRow> expected = {
        {"emberline_on", "1", plain},
        {"emberline_fix_own_position", "1", plain},
        {"emberline_enemysees", "0", plain},
        {"emberline_beam", "1", plain},
        {"emberline_beamsize", "1", plain},
        {"emberline_show_own_beam", "0", plain},
        {"emberline_dot", "1", plain},
        {"emberline_dotsize", "0.5", plain},
        {"emberline_show_own_dot", "1", plain},
        {"emberline_debug", "0", plain},
        {"emberline_allowsetoff", "1", plain},
        {"emberline_hidingbeams", "Hiding emberlines (other people still can see your beam)", text},
        {"emberline_showingbeams", "Showing emberlines", text},
        {"emberline_version", "3.10", FCVAR_SERVER | FCVAR_EXTDLL},
        {"emberline_laser_default", "1", plain},
        {"emberline_remember", "0", plain},
        {"emberline_players_file", "addons/emberline/emberline_players.txt", text},
        {"emberline_maxdistance", "0", plain},
        {"emberline_move_threshold", "0.05", plain},
    };
    ScenarioServer s("cstrike");
    std::vector<std::string> ours;
    // The prefix filter leaves out cvars the server itself holds, while Names() keeps its order,
    // so the position in this list can be compared with the table.
    for (const std::string& name : s.server.cvars().Names())
        if (name.rfind("emberline_", 0) == 0)
            ours.push_back(name);
    // This has to stop the test on a mismatch, because the loop below indexes both lists with one
    // counter. It also catches an added cvar that the table does not know.
    ASSERT_EQ(ours.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(ours[i], expected[i].name);
        const cvar_t* c = s.server.cvars().Find(expected[i].name);
        ASSERT_NE(c, nullptr);
        EXPECT_STREQ(s.server.cvars().GetString(expected[i].name), expected[i].defaultValue);
        EXPECT_EQ(c->flags, expected[i].flags);
    }
}

TEST(Attach, ShowIniPrintsTheProfilesOfTheMap) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    // The listing is compared as a whole, so lines logged during attach and map load must be gone
    // first.
    s.server.logs().Clear();
    s.server.Command("emberline_show_ini");
    // The rows show the profile after parsing, not the raw file. Weapon 5 has offset_up=4 with
    // flipflag=1 and is printed as -4; it sets no attachment, which is printed as -1; its forward
    // offset of 14 is the built-in value, as the file gives none.
    const std::vector<std::string> expected = {
        "Currently loaded weapon data:",
        "      id |      cR |      cG |      cB |      oR |      oU |      oF |      wi |      at",
        "       5       255         0         0        10        -4        14         4        -1",
        "       7         0       255         0         0         0        14         6         1",
        "--EOL--",
    };
    EXPECT_EQ(s.server.logs().metamod(LogChannel::kConsole), expected);
    // Metamod ends each line itself: the admin reads no blank lines.
    EXPECT_EQ(s.server.logs().console_lines(), expected);
}

// Alice holds weapon 9 all along and never switches again, so the laser can only appear if the
// plug-in remembers her weapon and looks its profile up again after the reload.
TEST(Attach, ReloadIniGivesANewlyConfiguredWeaponItsLaserInTheNextFrame) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    s.JoinsWithLaser(1, {"Alice", "gign"}, kPlainWeapon);
    s.server.RunFrame();
    ASSERT_EQ(s.EffectCount(), 0);

    // StandardIni ends with a line break inside the section for this game, so the appended line
    // becomes one more key of that same section.
    s.folder.Write("addons/emberline/emberline_mm.ini", e2e::StandardIni("cstrike") + "9_width=2\n");
    s.server.Command("emberline_reload_ini");
    s.server.RunFrame();

    EXPECT_TRUE(s.server.logs().Contains(LogChannel::kConsole, "Reloading emberline_mm.ini ..."));
    EXPECT_TRUE(s.ShowsLaser(1));
}

TEST(MapStart, ProfilesComeFromTheGameFolderAndTheSecondPathIsTheFallback) {
    ScenarioServer s("cstrike");
    // The ScenarioServer constructor has already written the first path. The files are moved
    // before MapLoads because the map start is what reads them here.
    s.folder.Remove("addons/emberline/emberline_mm.ini");
    s.folder.Write("emberline_mm.ini", e2e::StandardIni("cstrike"));
    s.MapLoads();
    s.JoinsWithLaser(1);
    s.server.RunFrame();

    // The paths use the host system's separator.
#ifdef _WIN32
    const char* first = "cstrike\\addons\\emberline\\emberline_mm.ini";
    const char* second = "cstrike\\emberline_mm.ini";
#else
    const char* first = "cstrike/addons/emberline/emberline_mm.ini";
    const char* second = "cstrike/emberline_mm.ini";
#endif
    EXPECT_TRUE(s.server.logs().AlertContains(
        at_console, std::string("[Emberline] Loading emberline config from '") + first + "' ... "));
    // Both messages are expected, the first path before the fallback in the plug-in's search, and
    // the laser at the end shows that the second file was really used.
    EXPECT_TRUE(s.server.logs().AlertContains(
        at_console, std::string("[Emberline] Loading emberline config from '") + second + "' ... "));
    EXPECT_TRUE(s.server.logs().AlertContains(at_console, "Successed!\n"));
    EXPECT_TRUE(s.ShowsLaser(1));
}

// ScenarioServer cannot be used here, since its constructor loads the plug-in at once, and this
// case needs the map and both players in place beforehand. The folder is still declared before the
// server, so that it is the working directory by the time the plug-in loads.
TEST(MapStart, APluginLoadedIntoARunningMapDrawsLasersFromTheNextMapOn) {
    host::ServerFolder folder("cstrike");
    ASSERT_TRUE(folder.Write("addons/emberline/emberline_mm.ini", e2e::StandardIni("cstrike")));
    host::Server server(host::ServerOptions().GameDir("cstrike").AttachPhase(PT_CHANGELEVEL));
    server.LoadMap(e2e::RangeMap());
    server.Join(1);
    server.JoinAsBot(2, {}, BotRoute::kPostThinkOnly);
    ASSERT_TRUE(server.LoadPlugin()) << server.load_error();
    for (int i : {1, 2}) {
        server.Player(i).SetOrigin(e2e::LaneOf(i));
        server.Player(i).SwitchesTo(kLaserWeapon);
    }
    server.RunFrames(3);
    EXPECT_TRUE(server.EntitiesOfClass("beam").empty()) << "no slot takes a player before a map start";

    // The human passes through the put-in-server hook during this load, so the weapon message in
    // the loop below counts for him. The bot's slot is still not taken at that point, so its
    // message is lost and it needs another after the frame.
    server.LoadMap(e2e::RangeMap("de_aztec"));
    for (int i : {1, 2}) {
        server.Player(i).SetOrigin(e2e::LaneOf(i));
        server.Player(i).SwitchesTo(kLaserWeapon);
    }
    server.RunFrame();
    EXPECT_EQ(server.EntitiesOfClass("beam").size(), 1u) << "the human, put in the server again";
    server.Player(2).SwitchesTo(kLaserWeapon);  // the bot was taken in its first think
    server.RunFrame();
    EXPECT_EQ(server.EntitiesOfClass("beam").size(), 2u);
}

TEST(MapChange, PlayersComeBackWithoutLasersUntilTheGameReportsTheirWeapon) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    s.JoinsWithLaser(1, {"Alice", "gign"});
    s.JoinsWithLaser(2, {"Bob", "urban"});
    s.server.Player(2).Says("hidebeam");
    s.server.RunFrame();
    // The serial number is stored with the pointer. The new map may reuse the same edict slot, and
    // a bare pointer would then take a new entity for the old beam.
    const Seen oldBeam(s.LaserOf(1).beam);
    // Without this, the check after the map change would prove nothing: a Seen that holds null
    // also reports that it is not live.
    ASSERT_TRUE(oldBeam.still_live());

    s.MapLoads(e2e::RangeMap("de_aztec"));  // both players are put back in the server
    for (int i : {1, 2})
        s.Ready(s.server.Player(i), kPlainWeapon);  // in their lanes, no weapon known yet
    // Several frames run so that a laser drawn late, from a weapon remembered from the old map,
    // would show up as well.
    s.server.RunFrames(3);

    EXPECT_FALSE(oldBeam.still_live());
    EXPECT_EQ(s.EffectCount(), 0);

    for (int i : {1, 2})
        s.server.Player(i).SwitchesTo(kLaserWeapon);
    s.server.RunFrame();
    // Exactly one fresh beam and dot each: nothing is drawn into the old
    // map's entities.
    EXPECT_EQ(s.Beams().size(), 2u);
    // The exact counts matter beside ShowsLaser, which would not notice a leftover entity that
    // belongs to nobody.
    EXPECT_EQ(s.Dots().size(), 2u);
    EXPECT_TRUE(s.ShowsLaser(1));
    EXPECT_TRUE(s.ShowsLaser(2));
    // Bob's "hidebeam" belonged to the old map.
    EXPECT_TRUE(s.server.Player(2).Sees(s.LaserOf(1).dot));
}

TEST(Players, ALeavingPlayersLaserIsRemovedAtOnceAndTheOthersStay) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    s.JoinsWithLaser(1);
    s.JoinsWithLaser(2);
    s.server.RunFrame();
    // Owners are worked out from positions and connected players, so the entities must be looked
    // up before player 2 leaves; afterwards LaserOf(2) could not find them.
    const Seen beam(s.LaserOf(2).beam), dot(s.LaserOf(2).dot);
    const Seen stays(s.LaserOf(1).dot);
    ASSERT_TRUE(beam.still_live() && dot.still_live());

    // No frame runs between this and the checks below, so the removal has to happen in the
    // disconnect hook itself and not at a later poll. Being marked with FL_KILLME is enough for
    // still_live() to be false; the frame after that lets the engine free the slot.
    s.server.Player(2).Leaves();
    EXPECT_EQ(s.server.hooks().Last(&DLL_FUNCTIONS::pfnClientDisconnect), MRES_HANDLED);
    EXPECT_FALSE(beam.still_live());
    EXPECT_FALSE(dot.still_live());
    s.server.RunFrame();
    EXPECT_FALSE(s.server.engine().edicts().InUse(s.server.IndexOf(beam.edict)));
    EXPECT_TRUE(stays.still_live());

    // Someone else takes the slot: a fresh start, no laser until a weapon.
    s.server.Join(2, {"Carol", "sas"});
    s.server.RunFrame();
    // Two effects are player 1's beam and dot. Carol adds none, so the weapon of the slot's former
    // player was not carried over to her.
    EXPECT_EQ(s.EffectCount(), 2);
    EXPECT_TRUE(s.ShowsLaser(1));
}

TEST(Bots, ABotMadeThroughTheEngineIsTakenAtCreation) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    s.JoinsWithLaser(1, {"Alice", "gign"});
    // With this route the creation hook runs before the weapon message is sent, so the slot is
    // already taken when the message arrives and one frame is enough to draw.
    s.BotJoinsWithLaser(2, {"Bot", "sas"}, BotRoute::kCreateFakeClientHook);
    EXPECT_EQ(s.server.hooks().Last(&enginefuncs_t::pfnCreateFakeClient, Phase::kPost), MRES_HANDLED);

    s.server.RunFrame();

    EXPECT_TRUE(s.ShowsLaser(2));
    EXPECT_TRUE(s.server.Player(1).Sees(s.LaserOf(2).beam)) << "the bot is her teammate";
}

TEST(Bots, ABotFirstMetInItsThinkIsTakenThenAndShowsTheNextWeaponItReports) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    s.JoinsWithLaser(1);
    // Its weapon message comes before the plug-in knows the bot.
    host::Player bot = s.BotJoinsWithLaser(2, {"Bot", "leet"}, BotRoute::kPostThinkOnly);
    EXPECT_EQ(s.server.hooks().Count(&enginefuncs_t::pfnCreateFakeClient, Phase::kPost), 0);

    // Clearing the record leaves only the thinks of the coming frame, so the positions in the
    // result list can be matched to players.
    s.server.hooks().Clear();
    s.server.RunFrame();
    const std::vector<META_RES> firstThink = s.server.hooks().Results(&DLL_FUNCTIONS::pfnPlayerPostThink);
    // The size must hold before element 1 is read.
    ASSERT_EQ(firstThink.size(), 2u);  // Alice, then the bot inside StartFrame
    EXPECT_EQ(firstThink[1], MRES_IGNORED);
    // The first frame only took the bot. A second one shows that it stays without a laser because
    // its weapon is unknown, and not because drawing lags a frame behind.
    s.server.RunFrame();
    EXPECT_FALSE(s.ShowsLaser(2)) << "taken with no weapon known";

    bot.SwitchesTo(kLaserWeapon);
    s.server.RunFrame();
    EXPECT_TRUE(s.ShowsLaser(2));
    EXPECT_EQ(s.server.hooks().Last(&DLL_FUNCTIONS::pfnPlayerPostThink), MRES_HANDLED);
}

TEST(Proxies, ABroadcastProxyIsRefusedAndSeesLasersAsTheGamePacksThem) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    s.JoinsWithLaser(1, {"Alice", "gign"});
    s.JoinsWithLaser(2, {"Bob", "terror"});
    host::Player tv = s.server.JoinAsProxy(3, {"HLTV", "gign"});
    EXPECT_EQ(s.server.hooks().Last(&DLL_FUNCTIONS::pfnClientPutInServer), MRES_IGNORED);
    // The proxy gets a lane and a laser weapon like a player, so the missing beam and dot below
    // come from the refusal and not from a missing weapon.
    s.Ready(tv, kLaserWeapon);

    s.server.RunFrame();

    EXPECT_EQ(s.LaserOf(3).beam, nullptr);
    EXPECT_EQ(s.LaserOf(3).dot, nullptr);
    // Alice's own laser is hidden from her enemy Bob, but the proxy gets
    // what the game packed: the plug-in has no opinion for it.
    const Laser alice = s.LaserOf(1);
    EXPECT_FALSE(s.server.Player(2).Sees(alice.dot));
    for (edict_t* e : {alice.beam, alice.dot}) {
        const host::PackedEntity* p = s.PackedFor(3, e);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->sent());
        // The final result equals the game's own, which means the plug-in did not override the
        // packing for this viewer. That the entity was sent is not enough, since an override could
        // also send it.
        EXPECT_EQ(p->result, p->gameResult);
    }

    tv.Leaves();
    EXPECT_EQ(s.server.hooks().Last(&DLL_FUNCTIONS::pfnClientDisconnect), MRES_IGNORED);
    // Four effects are the beams and dots of Alice and Bob, untouched by the proxy's leaving.
    EXPECT_EQ(s.EffectCount(), 4);
}

TEST(MapStart, TheSpritesArePrecachedWithTheMapAndTheLasersUseThem) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    s.JoinsWithLaser(1);
    s.server.RunFrame();
    const Laser l = s.LaserOf(1);
    ASSERT_NE(l.beam, nullptr);
    ASSERT_NE(l.dot, nullptr);
    // A model index of 0 would let the next comparison pass with zero on both sides, for a sprite
    // never precached and a beam never given a model.
    EXPECT_NE(s.server.engine().ModelIndex("sprites/laserbeam.spr"), 0);
    EXPECT_EQ(l.beam->v.modelindex, s.server.engine().ModelIndex("sprites/laserbeam.spr"));
    EXPECT_EQ(l.dot->v.modelindex, s.server.engine().ModelIndex("sprites/dot.spr"));
    EXPECT_TRUE(s.server.engine().errors().empty()) << ::testing::PrintToString(s.server.engine().errors());
}

TEST(MapChange, BotsAreTakenAgainInTheirThinkAndShowTheirNextWeapon) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    s.JoinsWithLaser(1);
    s.BotJoinsWithLaser(2);
    s.server.RunFrame();
    ASSERT_TRUE(s.ShowsLaser(2));

    s.MapLoads(e2e::RangeMap("de_aztec"));  // the bot code puts its bot back behind the hooks
    s.Ready(s.server.Player(1), kLaserWeapon);
    s.Ready(s.server.Player(2), kLaserWeapon);  // dropped: the slot is not taken yet
    // The first of these frames takes the bot in its think, and the second shows that the weapon
    // message sent before then was not kept. Player 1 was put in the server through the hook, so
    // his message did count.
    s.server.RunFrames(2);
    EXPECT_TRUE(s.ShowsLaser(1));
    EXPECT_FALSE(s.ShowsLaser(2));

    s.server.Player(2).SwitchesTo(kLaserWeapon);
    s.server.RunFrame();
    EXPECT_TRUE(s.ShowsLaser(2));
}

TEST(EffectEntities, AGameWithoutTheEffectClassesGetsNoLaserUntilItHasThem) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    s.JoinsWithLaser(1);
    // The refusal starts before the first frame after the join, so no beam or dot exists yet that
    // could hide a failed request.
    s.server.game().set_refuse_effect_classes(true);
    s.server.RunFrames(3);
    EXPECT_EQ(s.EffectCount(), 0);
    // A refused entity does not make the plug-in give the player up: his think is still handled,
    // which is why the laser can come later without a new weapon message.
    EXPECT_EQ(s.server.hooks().Last(&DLL_FUNCTIONS::pfnPlayerPostThink), MRES_HANDLED);
    EXPECT_TRUE(s.server.engine().errors().empty()) << ::testing::PrintToString(s.server.engine().errors());

    // Every refused request took an edict for a moment, so the tries come
    // within the creation budget: three in half a second, then the next
    // half second.
    s.server.game().set_refuse_effect_classes(false);
    s.server.RunFrame();
    EXPECT_FALSE(s.ShowsLaser(1)) << "the budget of the half second is spent";
    s.server.RunFor(0.5f);
    EXPECT_TRUE(s.ShowsLaser(1)) << "tried again once the half second is over";
}

// The other laser plug-in's cvars are switched off at every poll, so how
// often they are set counts the polls.
class SwitchPoll : public ::testing::Test {
protected:
    ScenarioServer s{"cstrike"};
    // The other plug-in's cvars are set before the map loads because they are looked up at map
    // start; created later, they would stay untouched until the next map. The one frame at the end
    // is the map's first, and it already polls.
    void SetUp() override {
        for (const char* other : {"glowstreak_on", "glowstreak_beam", "glowstreak_dot"})
            s.server.SetCvar(other, "1");
        s.MapLoads();
        s.JoinsWithLaser(1);
        s.JoinsWithLaser(2);
        s.server.RunFrame();
    }
    int Polls() { return s.server.cvars().SetCount("glowstreak_on"); }
    // Runs frames until a poll has just happened.
    void UntilAPoll() {
        // The cap of 100 frames keeps the test from hanging when no poll ever comes.
        int before = Polls();
        for (int i = 0; i < 100 && Polls() == before; ++i)
            s.server.RunFrame();
    }
};

TEST_F(SwitchPoll, TheFirstFrameOfTheMapPollsAndSwitchesTheOtherPluginOff) {
    EXPECT_EQ(Polls(), 1);
    for (const char* other : {"glowstreak_on", "glowstreak_beam", "glowstreak_dot"})
        EXPECT_STREQ(s.server.cvars().GetString(other), "0") << other;
    s.server.RunFor(1.0f);
    // The fixture's frame counts as one poll and a second at 0.25 s adds about four, so five are
    // expected. One either way is allowed because polls fall on frame boundaries.
    EXPECT_GE(Polls(), 4);
    EXPECT_LE(Polls(), 6);
}

TEST_F(SwitchPoll, BeamOffRemovesEveryBeamAtTheNextPollAndTheDotsKeepFollowing) {
    // Starting right after a poll leaves nearly the whole 0.25 s before the next one. Otherwise
    // the single frame below could happen to poll and remove the beams early.
    UntilAPoll();
    s.server.Command("emberline_beam 0");
    s.server.RunFrame();
    EXPECT_EQ(s.Beams().size(), 2u) << "a cvar change waits for the poll";

    s.server.RunFor(kSurePoll);
    EXPECT_TRUE(s.Beams().empty());
    ASSERT_EQ(s.Dots().size(), 2u);
    // The turn makes a dot that stays behind detectable. Over 1000 units, 10 degrees move the line
    // of sight about 176 units sideways, and DotOwner accepts at most 32, so a dot left at its old
    // place would no longer be found as player 1's.
    s.server.Player(1).SetViewAngles(Vector(0.0f, 10.0f, 0.0f));
    s.server.RunFrame();
    EXPECT_EQ(s.server.hooks().Last(&DLL_FUNCTIONS::pfnPlayerPostThink), MRES_HANDLED);
    EXPECT_NE(s.LaserOf(1).dot, nullptr) << "the dot turned with the aim";
    // With only the beams off the normal rate must go on: a second gives about four polls, while a
    // poll in every frame would give far more than five.
    const int polls = Polls();
    s.server.RunFor(1.0f);
    EXPECT_LE(Polls() - polls, 5) << "still polling every 0.25 s";

    s.server.Command("emberline_beam 1");
    s.server.RunFor(kSurePoll);
    EXPECT_TRUE(s.ShowsLaser(1));
    EXPECT_TRUE(s.ShowsLaser(2));
}

// Two ways to switch everything off are tried in turn, the main cvar first and then both kinds,
// and they must behave the same.
TEST_F(SwitchPoll, LasersOffRemovesEverythingAndPollsEveryFrameUntilOn) {
    for (const char* command : {"emberline_on 0", "emberline_dot 0"}) {
        SCOPED_TRACE(command);
        if (std::string(command) == "emberline_dot 0")
            s.server.Command("emberline_beam 0");  // both kinds off: the same as "emberline_on 0"
        s.server.Command(command);
        s.server.RunFor(kSurePoll);
        EXPECT_EQ(s.EffectCount(), 0);

        s.server.hooks().Clear();
        const int polls = Polls();
        s.server.RunFrames(10);
        EXPECT_EQ(Polls() - polls, 10);
        // Twenty ignored thinks are ten frames times two players: while lasers are off, the
        // plug-in does no work for either of them.
        EXPECT_EQ(s.server.hooks().Count(&DLL_FUNCTIONS::pfnPlayerPostThink, Phase::kPre, MRES_IGNORED), 20);
        EXPECT_EQ(s.server.hooks().Count(&DLL_FUNCTIONS::pfnAddToFullPack, Phase::kPost, MRES_OVERRIDE), 0);
        EXPECT_EQ(s.EffectCount(), 0);

        // All three cvars are set back whichever way was tried, so the second round starts from
        // the same state as the first.
        s.server.Command("emberline_on 1");
        s.server.Command("emberline_beam 1");
        s.server.Command("emberline_dot 1");
        s.server.RunFrames(2);  // the poll of the next frame, then a drawing frame
        EXPECT_TRUE(s.ShowsLaser(1));
        EXPECT_TRUE(s.ShowsLaser(2));
    }
}

// Xash3D servers in developer mode warn of every look-up of a cvar that does
// not exist: the other laser plug-in's cvars are looked up at map start, not
// at every poll (every frame while beam and dot are both off).
TEST(SwitchPollLookUps, TheOtherPluginsCvarsAreLookedUpAtMapStartAndALaterPluginIsCaughtAtTheNext) {
    ScenarioServer s("cstrike", std::string(), host::ServerOptions().Xash3D());
    // Developer mode is switched on before the map loads, so that the look-ups made at map start
    // are already counted.
    s.server.Command("developer 1");
    auto warnings = [&s] {
        int n = 0;
        for (const std::string& line : s.server.logs().console_lines())
            n += line.find("glowstreak_") != std::string::npos ? 1 : 0;
        return n;
    };
    s.MapLoads();
    s.JoinsWithLaser(1);
    EXPECT_EQ(warnings(), 3) << "one look-up of each at the map start";
    // With beam and dot both off the plug-in polls in every frame, so ten seconds give the largest
    // number of chances for a stray look-up.
    s.server.Command("emberline_beam 0");
    s.server.Command("emberline_dot 0");
    s.server.RunFor(10.0f);
    EXPECT_EQ(warnings(), 3) << "none at the polls";

    // Another laser plug-in loads during the map: left alone until the next.
    s.server.SetCvar("glowstreak_on", "1");
    s.server.RunFor(1.0f);
    EXPECT_STREQ(s.server.cvars().GetString("glowstreak_on"), "1");
    s.MapLoads();
    s.server.RunFrame();
    EXPECT_STREQ(s.server.cvars().GetString("glowstreak_on"), "0");
    // The count goes from 3 to 5 because glowstreak_on now exists and is found without a warning,
    // while the beam and dot cvars are still missing.
    EXPECT_EQ(warnings(), 5) << "the two still missing, once more";
    s.server.SetCvar("glowstreak_on", "1");
    // One frame is enough here, as beam and dot are still off and every frame polls.
    s.server.RunFrame();
    EXPECT_STREQ(s.server.cvars().GetString("glowstreak_on"), "0") << "set back at every poll";
}

// No entity of the plug-in outlives its owner: after every poll, every beam
// and dot belongs to a connected, living player.
TEST(EffectLifetime, AfterEveryPollOnlyLivingPlayersHoldEffects) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    // Each step first runs 0.28 s, which is sure to contain a poll, and then checks both ownership
    // and the total. The total also catches a laser that is missing, which the orphan check alone
    // would let pass.
    auto poll = [&](const char* event, int expectedEffects) {
        s.server.RunFor(kSurePoll);
        EXPECT_TRUE(s.NoOrphanEffects()) << "after: " << event;
        EXPECT_EQ(s.EffectCount(), expectedEffects) << "after: " << event;
    };
    s.JoinsWithLaser(1, {"Alice", "gign"});
    s.JoinsWithLaser(2, {"Bob", "terror"});
    s.BotJoinsWithLaser(3, {"Bot3", "urban"});
    host::Player bot4 = s.BotJoinsWithLaser(4, {"Bot4", "leet"}, BotRoute::kPostThinkOnly);
    s.server.JoinAsProxy(5, {"HLTV", "gign"});
    // Six effects are two each for Alice, Bob and bot 3. Bot 4 is taken only in its think, so its
    // first weapon message was lost, and the proxy never gets a laser.
    poll("everyone joins", 6);
    bot4.SwitchesTo(kLaserWeapon);
    poll("the late bot reports its weapon", 8);
    s.server.Player(2).Dies();
    poll("Bob dies", 6);
    s.server.Player(3).Leaves();
    poll("bot 3 is kicked", 4);
    s.server.Player(1).SwitchesTo(kPlainWeapon);
    // The two left are bot 4's: Bob is dead, bot 3 is gone and Alice holds weapon 9, which has no
    // profile.
    poll("Alice takes a weapon without a laser", 2);
    s.server.Player(2).Respawns();
    poll("Bob respawns", 4);
    s.server.Player(4).Leaves();
    s.server.Player(2).Leaves();
    // Alice is still connected, but with a weapon that has no laser, so zero is right although the
    // server is not empty.
    poll("the rest leave", 0);
}

// Metamod unloads the library right after an accepted detach: nothing would
// move the lasers any more, so they must be on their way out.
TEST(Detach, AnAcceptedDetachMarksEveryEffectEntityAndNothingElse) {
    ScenarioServer s("cstrike");
    // The window is a func_wall like the dots but has a brush model. It is there to show that the
    // detach does not mark entities by class name alone.
    s.MapLoads(e2e::RangeMap().Window({500, 2000, -100}, {502, 2100, 100}, kRenderTransTexture, 100));
    s.JoinsWithLaser(1);
    s.BotJoinsWithLaser(2);
    s.server.RunFrame();
    // The entities are collected before the unload, since afterwards the engine frees them and
    // they can no longer be found by class or sprite.
    std::vector<edict_t*> effects = s.server.EntitiesOfClass("beam");
    for (edict_t* e : s.server.EntitiesOfClass("func_wall"))
        if (std::strcmp(s.server.engine().Str(e->v.model), "sprites/dot.spr") == 0)
            effects.push_back(e);
    ASSERT_EQ(effects.size(), 4u);
    // The engine keeps their names in strings of its own.
    EXPECT_TRUE(s.server.EntitiesWithPluginStrings().empty());
    std::vector<edict_t*> others;
    for (int i = 0; i < s.server.engine().edicts().count(); ++i) {
        edict_t* e = s.server.Entity(i);
        if (!e->free && std::find(effects.begin(), effects.end(), e) == effects.end())
            others.push_back(e);
    }
    ASSERT_GE(others.size(), 4u);  // world, two players, the window

    ASSERT_TRUE(s.server.UnloadPlugin(PT_ANYTIME, PNL_CMD_FORCED));

    // The flag is checked before the next frame, because it has to be set by the detach itself;
    // the engine then frees the marked entities in that frame.
    for (edict_t* e : effects)
        EXPECT_TRUE(e->v.flags & FL_KILLME) << "entity " << s.server.IndexOf(e);
    for (edict_t* e : others)
        EXPECT_FALSE(e->v.flags & FL_KILLME) << "entity " << s.server.IndexOf(e);
    s.server.RunFrame();
    for (edict_t* e : effects)
        EXPECT_TRUE(e->free);
    // Nothing of the unloaded library is read any more.
    EXPECT_TRUE(s.server.EntitiesOfClass("beam").empty());
    EXPECT_TRUE(s.server.engine().errors().empty()) << ::testing::PrintToString(s.server.engine().errors());
}

TEST(Detach, ARefusedDetachChangesNothing) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    s.JoinsWithLaser(1);
    s.server.RunFrame();
    // Serial numbers are kept so that a laser removed and created again in the same slot would not
    // pass for the old one.
    const Seen beam(s.LaserOf(1).beam), dot(s.LaserOf(1).dot);

    EXPECT_FALSE(s.server.UnloadPlugin(PT_ANYTIME, PNL_COMMAND));

    EXPECT_TRUE(beam.still_live());
    EXPECT_TRUE(dot.still_live());
    s.server.Player(1).SetViewAngles(Vector(0.0f, -10.0f, 0.0f));
    s.server.RunFrame();
    // LaserOf finds the dot by the new line of sight, so this shows both that it moved with the
    // aim and that it is still the entity from before the refused detach.
    EXPECT_EQ(s.LaserOf(1).dot, dot.edict) << "the same dot follows the aim";
}

TEST(Detach, ThePluginLoadedAgainDrawsLasersOnTheNextMap) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    s.JoinsWithLaser(1);
    s.server.RunFrame();
    ASSERT_TRUE(s.server.UnloadPlugin(PT_ANYTIME, PNL_CMD_FORCED));
    // A frame without the plug-in lets the engine free the entities marked at the detach before
    // the library comes back.
    s.server.RunFrame();

    ASSERT_TRUE(s.server.LoadPlugin()) << s.server.load_error();
    // The newly loaded plug-in knows none of the connected players, and slots are taken only from
    // a map start on, so the map is loaded again before player 1 reports his weapon.
    s.MapLoads();
    s.Ready(s.server.Player(1), kLaserWeapon);
    s.server.RunFrame();

    EXPECT_TRUE(s.ShowsLaser(1));
    EXPECT_TRUE(s.server.engine().errors().empty()) << ::testing::PrintToString(s.server.engine().errors());
}

}  // namespace
