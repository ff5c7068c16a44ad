// Fixed scenarios whose frame-by-frame digest the test stage compares
// between the Linux and the Windows build of the plug-in: the same map, the
// same players aiming along the same paths, the same chat and console
// lines must give the same result codes, log lines, messages, entity fields
// to the last bit and the same sends to every viewer. Each scenario also
// checks here that the lasers were seen at all and that nothing went wrong.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "scenario_digest.h"
#include "server.h"
#include "server_folder.h"

namespace {

using host::BotRoute;
using host::MapLayout;
using host::Server;
using host::ServerOptions;

std::string SampleIni() {
    std::ifstream in(std::string(EMBERLINE_SOURCE_DIR) + "/dist/emberline_mm.ini", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A room 1000 units square with a floor, walls, and a pane of each kind of
// glass across the middle.
MapLayout Room(const std::string& name) {
    MapLayout map(name);
    map.Wall({-500, -500, -40}, {500, 500, -32})
        .Wall({-510, -500, -40}, {-500, 500, 300})
        .Wall({500, -500, -40}, {510, 500, 300})
        .Wall({-500, -510, -40}, {500, -500, 300})
        .Wall({-500, 500, -40}, {500, 510, 300})
        .Window({100, -300, -32}, {104, -100, 200}, kRenderTransTexture, 100)  // glass
        .Window({100, -100, -32}, {104, 100, 200}, kRenderTransTexture, 255)   // drawn solid
        .Window({100, 100, -32}, {104, 300, 200}, kRenderTransAlpha, 120);     // grating
    return map;
}

// A player's aim path: a start position and view that drift a little every
// frame, in plain float steps so both builds compute the same inputs.
struct Walker {
    int index;
    Vector origin;
    float yaw;
    float pitch;
    float yawStep;
    float pitchStep;
    float stride;
};

void Step(Server& s, std::vector<Walker>& walkers, int frame) {
    for (Walker& w : walkers) {
        if (!s.IsConnected(w.index))
            continue;
        w.origin.x += w.stride;
        w.yaw += w.yawStep;
        // A slow back-and-forth in pitch, turning every 25 frames.
        w.pitch += (frame / 25) % 2 == 0 ? w.pitchStep : -w.pitchStep;
        s.Player(w.index).SetOrigin(w.origin);
        s.Player(w.index).SetViewAngles({w.pitch, w.yaw, 0.0f});
    }
}

using Events = std::map<int, std::function<void(Server&, e2e::ScenarioDigest&)>>;

// Runs frames 1 to `frames`, with the events of a frame before it.
void Play(Server& s, e2e::ScenarioDigest& digest, std::vector<Walker>& walkers, const Events& events, int frames) {
    for (int frame = 1; frame <= frames; ++frame) {
        auto event = events.find(frame);
        if (event != events.end())
            event->second(s, digest);
        Step(s, walkers, frame);
        s.RunFrame();
        digest.Frame();
    }
}

// A server command as an event of the digest.
void Console(Server& s, e2e::ScenarioDigest& d, const std::string& line) {
    s.Command(line);
    d.Event("console " + line);
}

void Chat(Server& s, e2e::ScenarioDigest& d, int player, const std::string& text) {
    s.Player(player).Says(text);
    d.Event(std::to_string(player) + " says " + text);
}

void Switch(Server& s, e2e::ScenarioDigest& d, int player, int weapon) {
    s.Player(player).SwitchesTo(weapon);
    d.Event(std::to_string(player) + " switches to " + std::to_string(weapon));
}

void ExpectSoundRun(Server& s, const e2e::ScenarioDigest& digest, const std::string& name) {
    EXPECT_GT(digest.laser_sends(), 0) << name << ": no laser was ever sent";
    EXPECT_EQ(digest.unset_results(), 0) << name;
    EXPECT_TRUE(s.unexpected_calls().empty()) << name;
    EXPECT_TRUE(s.engine().errors().empty()) << name << ": " << ::testing::PrintToString(s.engine().errors());
    EXPECT_TRUE(s.metamod().errors().empty()) << name << ": " << ::testing::PrintToString(s.metamod().errors());
    std::string error;
    EXPECT_TRUE(e2e::SaveDigest(name, digest.text(), &error)) << error;
}

TEST(CrossBuildDigest, CounterStrikeTeamsThroughGlass) {
    host::ServerFolder folder("cstrike");
    ASSERT_TRUE(folder.ok());
    ASSERT_TRUE(folder.Write("addons/emberline/emberline_mm.ini", SampleIni()));
    Server s(ServerOptions().GameDir("cstrike"));
    ASSERT_TRUE(s.LoadPlugin()) << s.load_error();
    e2e::ScenarioDigest d(s);

    s.LoadMap(Room("de_glass"));
    d.Event("map de_glass");
    s.Join(1, {"Alice", "gign", 0});
    s.Join(2, {"Bob", "urban", 0});
    s.Join(3, {"Carl", "terror", 0});
    s.Join(4, {"Dave", "arctic", 0});
    s.JoinAsBot(5, {"Bot5", "guerilla", 0});
    d.Event("four players and a bot join");
    std::vector<Walker> walkers = {
        {1, {-300, -200, 0}, 3.0f, -5.0f, 0.35f, 0.15f, 0.5f},  {2, {-300, 0, 0}, -2.0f, 2.0f, 0.25f, 0.1f, 0.75f},
        {3, {400, -150, 0}, 178.0f, 1.0f, -0.3f, 0.2f, -0.5f}, {4, {400, 200, 0}, 181.5f, -3.0f, 0.45f, 0.05f, -0.25f},
        {5, {300, 0, 16}, 190.0f, 0.0f, -1.1f, 0.3f, 0.0f},
    };
    Switch(s, d, 1, 22);  // M4A1
    Switch(s, d, 2, 18);  // AWP
    Switch(s, d, 3, 28);  // AK-47
    Switch(s, d, 4, 5);   // XM1014
    Switch(s, d, 5, 20);  // M249
    const Events events = {
        {20, [](Server& s, e2e::ScenarioDigest& d) { Chat(s, d, 3, "hidebeam"); }},
        {40, [](Server& s, e2e::ScenarioDigest& d) { Console(s, d, "emberline_enemysees 1"); }},
        {60, [](Server& s, e2e::ScenarioDigest& d) {
             s.Player(1).Dies();
             d.Event("1 dies");
         }},
        {80, [](Server& s, e2e::ScenarioDigest& d) {
             s.Player(1).Respawns();
             d.Event("1 respawns");
         }},
        {90, [](Server& s, e2e::ScenarioDigest& d) { Switch(s, d, 2, 3); }},  // Scout
        {100, [](Server& s, e2e::ScenarioDigest& d) {
             Console(s, d, "emberline_show_own_dot 0");
             Console(s, d, "emberline_fix_own_position 1");
         }},
        {110, [](Server& s, e2e::ScenarioDigest& d) { Console(s, d, "emberline_show_own_dot 1"); }},
        {120, [](Server& s, e2e::ScenarioDigest& d) { Chat(s, d, 3, "showbeam"); }},
        {130, [](Server& s, e2e::ScenarioDigest& d) {
             Console(s, d, "emberline_show_ini");
             Console(s, d, "emberline_beamsize 1.5");
             Console(s, d, "emberline_dotsize 0.75");
         }},
        {140, [](Server& s, e2e::ScenarioDigest& d) { Console(s, d, "emberline_beam 0"); }},
        {160, [](Server& s, e2e::ScenarioDigest& d) {
             Console(s, d, "emberline_beam 1");
             Console(s, d, "emberline_dot 0");
         }},
        {170, [](Server& s, e2e::ScenarioDigest& d) {
             s.Leave(4);
             d.Event("4 leaves");
             Console(s, d, "emberline_dot 1");
         }},
        {180, [](Server& s, e2e::ScenarioDigest& d) {
             s.LoadMap(Room("de_glass"));
             d.Event("map de_glass again");
             Switch(s, d, 1, 22);
             Switch(s, d, 3, 26);  // Desert Eagle
         }},
    };
    Play(s, d, walkers, events, 200);
    // Unloadable only at start-up: the plug-in refuses, and stays.
    EXPECT_FALSE(s.UnloadPlugin());
    d.Event("meta unload refused");
    s.RunFrame();
    d.Frame();
    d.Finish();
    ExpectSoundRun(s, d, "cstrike_glass");
}

TEST(CrossBuildDigest, TeamFortressAlliances) {
    host::ServerFolder folder("tfc");
    ASSERT_TRUE(folder.ok());
    ASSERT_TRUE(folder.Write("emberline_mm.ini", SampleIni()));  // the second place looked in
    Server s(ServerOptions().GameDir("tfc"));
    ASSERT_TRUE(s.LoadPlugin()) << s.load_error();
    e2e::ScenarioDigest d(s);

    MapLayout map = Room("2fort");
    map.Entity({{"classname", "info_tfdetect"}, {"team1_allies", "2"}, {"team3_allies", "9"}})
        .Entity({{"classname", "info_tfdetect"}, {"team2_allies", "4"}});  // only the first counts
    s.LoadMap(map);
    d.Event("map 2fort");
    for (int i = 1; i <= 4; ++i)
        s.Join(i, {"Player" + std::to_string(i), "scout", i});
    s.Join(5, {"Spectator", "civilian", 0});
    d.Event("teams 1 to 4 and a spectator join");
    std::vector<Walker> walkers = {
        {1, {-400, -300, 0}, 20.0f, 0.0f, 0.2f, 0.1f, 1.0f}, {2, {-400, 300, 0}, -20.0f, 4.0f, -0.2f, 0.1f, 1.0f},
        {3, {400, -300, 0}, 160.0f, -2.0f, 0.3f, 0.2f, -1.0f}, {4, {400, 300, 0}, 200.0f, 6.0f, -0.3f, 0.1f, -1.0f},
        {5, {0, 0, 100}, 90.0f, 30.0f, 1.5f, 0.0f, 0.0f},
    };
    Switch(s, d, 1, 6);   // sniper rifle
    Switch(s, d, 2, 9);   // super shotgun
    Switch(s, d, 3, 14);  // rocket launcher
    Switch(s, d, 4, 21);  // railgun
    Switch(s, d, 5, 6);
    const Events events = {
        {15, [](Server& s, e2e::ScenarioDigest& d) { Chat(s, d, 2, "hidebeam"); }},
        {30, [](Server& s, e2e::ScenarioDigest& d) {
             Console(s, d, "emberline_allowsetoff 0");
             Chat(s, d, 4, "hidebeam");
         }},
        {45, [](Server& s, e2e::ScenarioDigest& d) {
             Console(s, d, "emberline_allowsetoff 1");
             Chat(s, d, 2, "showbeam");
             s.Player(3).SetTeam(2);
             d.Event("3 joins team 2");
         }},
        {60, [](Server& s, e2e::ScenarioDigest& d) {
             s.Player(5).SaysTeam("hidebeam");
             d.Event("5 says hidebeam to the team");
         }},
        {75, [](Server& s, e2e::ScenarioDigest& d) {
             Console(s, d, "emberline_enemysees 1");
             Switch(s, d, 1, 0);  // no weapon
         }},
        {90, [](Server& s, e2e::ScenarioDigest& d) {
             Console(s, d, "emberline_on 0");
         }},
        {100, [](Server& s, e2e::ScenarioDigest& d) {
             Console(s, d, "emberline_on 1");
             Switch(s, d, 1, 13);  // flamethrower
         }},
    };
    Play(s, d, walkers, events, 120);
    d.Finish();
    ExpectSoundRun(s, d, "tfc_alliances");
}

TEST(CrossBuildDigest, DeathmatchWithBotsAndAReload) {
    host::ServerFolder folder("valve");
    ASSERT_TRUE(folder.ok());
    ASSERT_TRUE(folder.Write("addons/emberline/emberline_mm.ini", SampleIni()));
    Server s(ServerOptions().GameDir("valve"));
    ASSERT_TRUE(s.LoadPlugin()) << s.load_error();
    e2e::ScenarioDigest d(s);

    s.LoadMap(Room("crossfire"));
    d.Event("map crossfire");
    s.Join(1, {"Human", "gordon", 0});
    s.JoinAsBot(2, {"HookBot", "barney", 0}, BotRoute::kCreateFakeClientHook);
    s.JoinAsBot(3, {"ThinkBot", "helmet", 0}, BotRoute::kPostThinkOnly);
    s.JoinAsBot(4, {"GameBot", "scientist", 0}, BotRoute::kAllHooks);
    d.Event("a human and three bots join");
    std::vector<Walker> walkers = {
        {1, {-450, 0, 0}, 0.0f, -1.0f, 0.6f, 0.12f, 0.9f},
        {2, {0, -450, 0}, 90.0f, 3.0f, -0.7f, 0.2f, 0.0f},
        {3, {450, 0, 0}, 180.0f, -4.0f, 0.8f, 0.15f, -0.9f},
        {4, {0, 450, 0}, 270.0f, 1.0f, -0.9f, 0.25f, 0.0f},
    };
    Switch(s, d, 1, 4);   // MP5
    Switch(s, d, 2, 6);   // crossbow
    Switch(s, d, 3, 8);   // rocket launcher
    Switch(s, d, 4, 10);  // egon
    const Events events = {
        {25, [&folder](Server& s, e2e::ScenarioDigest& d) {
             // The admin edits the file and reloads it in the middle of the
             // map: the MP5 turns blue and wider, the crossbow loses its laser.
             std::string ini = "[standard(valve,gearbox,etc)]\nDefaultColor=255:0:0\nDefaultOffsetForward=16\n"
                               "4_width=9\n4_rgb=1:1:255\n8_width=5\n10_width=4\n";
             ASSERT_TRUE(folder.Write("addons/emberline/emberline_mm.ini", ini));
             Console(s, d, "emberline_reload_ini");
         }},
        {50, [](Server& s, e2e::ScenarioDigest& d) {
             s.Player(3).Dies();
             d.Event("3 dies");
         }},
        {55, [](Server& s, e2e::ScenarioDigest& d) {
             s.Player(3).Respawns();
             Switch(s, d, 3, 4);
         }},
        {70, [](Server& s, e2e::ScenarioDigest& d) {
             Console(s, d, "emberline_show_own_beam 0");
             Console(s, d, "emberline_debug 1");
             Switch(s, d, 1, 8);
         }},
        {85, [&folder](Server& s, e2e::ScenarioDigest& d) {
             // The file disappears: the next map start falls back.
             folder.Remove("addons/emberline/emberline_mm.ini");
             s.LoadMap(Room("crossfire"));
             d.Event("map crossfire without a configuration");
         }},
    };
    Play(s, d, walkers, events, 100);
    s.Quit();
    d.Event("quit");
    d.Finish();
    ExpectSoundRun(s, d, "valve_bots");
}

}  // namespace
