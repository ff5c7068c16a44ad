// Inputs that could crash a plug-in, fed through the simulated server's real
// dispatch with the plug-in's objects linked in: each gets a quiet, defined
// outcome, every hook still writes its result code, and the engine sees no
// call it would stop the server for.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "plugin/exports.h"
#include "plugin_globals.h"
#include "server.h"
#include "server_folder.h"
#include "linked_plugin.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Every weapon has a laser; the map has a wall ahead of the origin.
class PluginOnHost : public ::testing::Test {
protected:
    PluginGlobals saved = PluginGlobals::Save();
    host::ServerFolder folder{"valve"};
    std::unique_ptr<host::Server> server;

    void SetUp() override {
        ASSERT_TRUE(folder.ok());
        ASSERT_TRUE(folder.Write("addons/emberline/emberline_mm.ini",
                                 "[standard(valve,gearbox,etc)]\nDefaultWidth=4\nDefaultColor=255:0:0\n"));
        server = std::make_unique<host::Server>(host::ServerOptions().GameDir("valve"));
        ASSERT_TRUE(server->LoadPlugin(LinkedPlugin())) << server->load_error();
        server->LoadMap(host::MapLayout("dm_range").Wall({300, -500, -500}, {310, 500, 500}));
    }
    void TearDown() override {
        if (server && server->metamod().attached())
            server->UnloadPlugin(PT_ANYTIME, PNL_CMD_FORCED);
        server.reset();
        saved.Restore();
    }

    // Nothing a real engine or Metamod would complain about.
    void ExpectAQuietServer(const std::string& what) {
        EXPECT_EQ(server->hooks().UnsetCount(), 0) << what;
        EXPECT_TRUE(server->engine().errors().empty())
            << what << ": " << (server->engine().errors().empty() ? "" : server->engine().errors().front());
        EXPECT_TRUE(server->metamod().errors().empty()) << what;
        EXPECT_TRUE(server->unexpected_calls().empty()) << what;
    }

    int LaserEntities() {
        return static_cast<int>(server->EntitiesOfClass("beam").size() + server->EntitiesOfClass("func_wall").size());
    }
};

struct BadInputCase {
    const char* what;
    std::function<void(host::Server&)> feed;
    // Lasers drawn afterwards: the input leaves none, or the laser goes on.
    bool laserExpected;
};

class BadInput : public PluginOnHost, public ::testing::WithParamInterface<BadInputCase> {};

// Player 1 joins and holds weapon 5; the case feeds its input; ten frames.
TEST_P(BadInput, GetsAQuietOutcome) {
    const BadInputCase& c = GetParam();
    host::Player p = server->Join(1);
    p.SwitchesTo(5);
    c.feed(*server);
    server->RunFrames(10);
    ExpectAQuietServer(c.what);
    EXPECT_EQ(LaserEntities() > 0, c.laserExpected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInput,
    ::testing::Values(
        BadInputCase{"game library without the effect classes",
                     [](host::Server& s) { s.game().set_refuse_effect_classes(true); }, false},
        BadInputCase{"weapon id past the profile table",
                     [](host::Server& s) {
                         host::Player p = s.Player(1);
                         // Only ids 0 to 31 count; the slot keeps weapon 5.
                         p.SwitchesTo(-4);
                         s.game().Message(MSG_ONE, "CurWeapon", 1).Byte(1).Long(INT_MAX).Byte(3).Send();
                         s.game().Message(MSG_ONE, "CurWeapon", 1).Byte(1).Long(INT_MIN).Byte(3).Send();
                         p.SwitchesTo(32);
                     },
                     true},
        BadInputCase{"NaN and infinite view angles",
                     [](host::Server& s) { s.Player(1).SetViewAngles(Vector(kNaN, kInf, -kInf)); }, true},
        BadInputCase{"NaN health",
                     [](host::Server& s) { s.Player(1).SetHealth(kNaN); }, false},
        BadInputCase{"NaN and infinite position",
                     [](host::Server& s) { s.Player(1).SetOrigin(Vector(kNaN, kInf, 0.0f)); }, true},
        BadInputCase{"user messages with ids nobody registered, one never ended",
                     [](host::Server& s) {
                         s.game().Message(MSG_ONE, 0, 1).Byte(1).Byte(7).Send();
                         s.game().Message(MSG_ALL, 255).Long(-1).Send();
                         s.metamod().CallEngine<&enginefuncs_t::pfnMessageBegin>(
                             MSG_ONE, s.game().msg("CurWeapon"), static_cast<const float*>(nullptr), s.Entity(1));
                         s.metamod().CallEngine<&enginefuncs_t::pfnWriteByte>(1);
                     },
                     true},
        BadInputCase{"entities outside the player range in player hooks",
                     [](host::Server& s) {
                         edict_t* far = s.Entity(40);
                         s.metamod().CallGame<&DLL_FUNCTIONS::pfnClientPutInServer>(far);
                         s.metamod().CallGame<&DLL_FUNCTIONS::pfnPlayerPostThink>(far);
                         s.metamod().CallGame<&DLL_FUNCTIONS::pfnClientDisconnect>(s.Entity(0));
                     },
                     true},
        BadInputCase{"a bot the engine could not create",
                     [](host::Server& s) {
                         for (int i = 2; i <= 32; ++i)
                             s.Join(i);
                         // Every client slot is taken: the engine answers null.
                         EXPECT_EQ(s.metamod().CallEngine<&enginefuncs_t::pfnCreateFakeClient>("bot"), nullptr);
                     },
                     true}),
    [](const ::testing::TestParamInfo<BadInputCase>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

// Outside multiplayer the plug-in skips its map start, so its slots still
// hold the lasers of the last multiplayer map; the engine freed those with
// that map, and the new map's own entities took their edicts. Detaching then
// must not mark those entities for removal.
TEST_F(PluginOnHost, DetachOnASinglePlayerMapLeavesThatMapsEntitiesAlone) {
    host::Player p = server->Join(1);
    p.SwitchesTo(5);
    server->RunFrame();
    ASSERT_NE(g_Players[1].beam.entity, nullptr);
    ASSERT_NE(g_Players[1].dot.entity, nullptr);
    const int beam = server->IndexOf(g_Players[1].beam.entity);
    const int dot = server->IndexOf(g_Players[1].dot.entity);

    server->SetDeathmatch(0.0f);
    server->LoadMap(host::MapLayout("c1a0")
                        .Entity({{"classname", "info_player_start"}})
                        .Entity({{"classname", "info_target"}}));
    ASSERT_FALSE(server->Entity(beam)->free);
    ASSERT_FALSE(server->Entity(dot)->free);

    ASSERT_TRUE(server->UnloadPlugin(PT_ANYTIME, PNL_CMD_FORCED));
    EXPECT_EQ(server->Entity(beam)->v.flags & FL_KILLME, 0);
    EXPECT_EQ(server->Entity(dot)->v.flags & FL_KILLME, 0);
    EXPECT_EQ(g_Players[1].beam.entity, nullptr);
    EXPECT_EQ(g_Players[1].dot.entity, nullptr);
}

}  // namespace
