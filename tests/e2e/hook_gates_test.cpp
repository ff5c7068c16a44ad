// The deathmatch gate and the result codes of every hook, over a whole
// server life: outside multiplayer the plug-in stands aside completely; in
// multiplayer every hook writes a result code on every path.
#include <gtest/gtest.h>

#include <string>

#include "server.h"

namespace {

using host::BotRoute;
using host::HookCall;
using host::LogChannel;
using host::Phase;
using host::Server;
using host::ServerOptions;

// A short life of a server: a map with a TFC detector and a window, two
// players and two bots, weapon switches, chat, frames, a map change, leaves.
void LiveALittle(Server& s) {
    // Window and detectors come with this first map. The window spans y -100 to 100 at x 200, and
    // the wall closes the range at x 500.
    host::MapLayout map("2fort");
    map.Wall({500, -500, -500}, {510, 500, 500})
        .Window({200, -100, -100}, {202, 100, 100}, kRenderTransTexture, 100)
        .Entity({{"classname", "info_tfdetect"}, {"team1_allies", "2"}})
        .Entity({{"classname", "info_player_deathmatch"}, {"defaultctf", "1"}});
    s.LoadMap(map);
    s.Join(1, {"Alice", "gign", 1});
    s.Join(2, {"Bob", "arctic", 2});
    s.JoinAsBot(3, {"Bot3", "urban", 1});
    // Player 4 comes in by a different bot route from player 3, so one run covers both.
    s.JoinAsBot(4, {"Bot4", "leet", 2}, BotRoute::kPostThinkOnly);
    for (int i = 1; i <= 4; ++i) {
        // The players stand at y 40, 80, 120 and 160 and aim at one point. A line from y 120 is at
        // y 96 when it reaches x 200 and meets the window; one from y 160 is at y 128 and passes
        // beside it.
        s.Player(i).SetOrigin({0, static_cast<float>(i * 40), 0});
        s.Player(i).AimAt({1000, 0, 0});
        s.Player(i).SwitchesTo(5);
    }
    s.RunFrames(5);
    s.Player(1).Says("hidebeam");
    s.Player(2).Says("hello");
    s.Player(2).ClientCommand("kill");
    s.game().SendHealth(1);
    s.RunFrames(30);
    s.Player(1).Says("showbeam");
    s.Command("emberline_beam 0");
    s.RunFrames(30);
    // Changing the map with players still connected also runs the map-end hooks. This map is given
    // by name alone, without the wall, window and detectors above.
    s.LoadMap("2fort");
    s.RunFrames(5);
    s.Leave(2);
    s.RunFrames(5);
}

TEST(DeathmatchGate, OutsideMultiplayerEveryHookStandsAside) {
    Server s(ServerOptions().GameDir("tfc").Deathmatch(0));
    ASSERT_TRUE(s.LoadPlugin()) << s.load_error();
    // Drops the calls recorded while the plug-in loaded, so the loop below judges the server life
    // alone.
    s.hooks().Clear();
    LiveALittle(s);

    // With no recorded call the loop below would pass without checking anything.
    ASSERT_GT(s.hooks().total(), 0);
    for (const HookCall& call : s.hooks().calls())
        EXPECT_EQ(call.mres, MRES_IGNORED) << call.name();
    // No map-start work: nothing precached, no profile loaded, no entity made.
    EXPECT_EQ(s.engine().ModelIndex("sprites/laserbeam.spr"), 0);
    EXPECT_FALSE(s.logs().AlertContains(at_console, "Loading emberline config"));
    EXPECT_TRUE(s.EntitiesOfClass("beam").empty());
    // Chat lines reach the game untouched.
    EXPECT_TRUE(s.game().HeardChat("hidebeam"));
    EXPECT_TRUE(s.unexpected_calls().empty());
}

TEST(DeathmatchGate, GatedHooksReturnTheirFixedValues) {
    Server s(ServerOptions().Deathmatch(0));
    ASSERT_TRUE(s.LoadPlugin()) << s.load_error();
    s.LoadMap("crossfire");
    s.Join(1);
    meta_globals_t& g = s.metamod().globals();
    edict_t* world = s.Entity(0);
    edict_t* player = s.Entity(1);

    // The hooks are called directly here, so the test sets the Metamod globals itself. MRES_UNSET
    // goes in before each call; a result code left by an earlier hook could otherwise pass for a
    // fresh one.
    g.mres = MRES_UNSET;
    EXPECT_EQ(s.metamod().dll_pre().pfnSpawn(world), 0);
    EXPECT_EQ(g.mres, MRES_IGNORED);

    entity_state_t state{};
    int gameResult = 1;
    // A post hook finds the game's own return value through orig_ret, here 1.
    g.orig_ret = &gameResult;
    g.mres = MRES_UNSET;
    EXPECT_EQ(s.metamod().dll_post().pfnAddToFullPack(&state, 1, player, player, 0, 1, nullptr), 1);
    EXPECT_EQ(g.mres, MRES_IGNORED);

    edict_t* bot = player;
    // orig_ret must point to a value of the hook's return type, here an edict pointer. The gated
    // hook still returns null and does not hand the game's bot on.
    g.orig_ret = &bot;
    g.mres = MRES_UNSET;
    EXPECT_EQ(s.metamod().engine_post().pfnCreateFakeClient("bot"), nullptr);
    EXPECT_EQ(g.mres, MRES_IGNORED);
}

TEST(ResultCodes, EveryHookWritesOneOnEveryPathOfAServerLife) {
    for (const char* gameDir : {"cstrike", "tfc", "gearbox", "ns", "dod", "valve"}) {
        Server s(ServerOptions().GameDir(gameDir));
        ASSERT_TRUE(s.LoadPlugin()) << s.load_error();
        // Each game directory gets a fresh server, and calls made during loading are left out of
        // the count.
        s.hooks().Clear();
        LiveALittle(s);
        EXPECT_EQ(s.hooks().UnsetCount(), 0) << gameDir << ": " << ::testing::PrintToString(s.hooks().UnsetCalls());
        EXPECT_TRUE(s.metamod().errors().empty()) << ::testing::PrintToString(s.metamod().errors());
        EXPECT_TRUE(s.unexpected_calls().empty()) << gameDir;
    }
}

TEST(ResultCodes, MapHooksReportHandledInMultiplayer) {
    Server s(ServerOptions().GameDir("tfc"));
    ASSERT_TRUE(s.LoadPlugin()) << s.load_error();
    s.hooks().Clear();
    s.LoadMap(host::MapLayout("2fort").Entity({{"classname", "info_tfdetect"}}));
    s.RunFrame();
    // The checks come in pairs: at least one call reported handled, and none stood aside.
    EXPECT_GT(s.hooks().Count(&DLL_FUNCTIONS::pfnSpawn, Phase::kPre, MRES_HANDLED), 0);
    EXPECT_EQ(s.hooks().Count(&DLL_FUNCTIONS::pfnSpawn, Phase::kPre, MRES_IGNORED), 0);
    EXPECT_GT(s.hooks().Count(&DLL_FUNCTIONS::pfnKeyValue, Phase::kPre, MRES_HANDLED), 0);
    EXPECT_EQ(s.hooks().Count(&DLL_FUNCTIONS::pfnKeyValue, Phase::kPre, MRES_IGNORED), 0);
    EXPECT_EQ(s.hooks().Last(&DLL_FUNCTIONS::pfnStartFrame), MRES_HANDLED);
    // A second map is loaded because the deactivate hook runs when the first one ends.
    s.LoadMap("2fort");
    EXPECT_EQ(s.hooks().Last(&DLL_FUNCTIONS::pfnServerDeactivate), MRES_HANDLED);
}

}  // namespace
