// The host's Metamod: hook dispatch around the game and the engine, result
// codes as written, orig_ret, and the load sequence's facts other tests
// rely on. Driven through a stand-in plug-in linked in-process.
#include <gtest/gtest.h>

#include "host_standin_plugin.h"
#include "server.h"

namespace {

using host::Phase;
using host::Server;

class HostDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        standin::Reset();
    }
    // Loads the stand-in, a map and two players.
    void Start() {
        ASSERT_TRUE(server.LoadPlugin(standin::Exports())) << server.load_error();
        server.LoadMap("de_dust2");
        server.Join(1, {"Alice", "gign", 1});
        server.Join(2, {"Bob", "arctic", 2});
    }
    Server server;
};

TEST_F(HostDispatch, SupercedeInAPreHookKeepsTheGameFromTheCall) {
    standin::behaviour().clientCommandPre = MRES_SUPERCEDE;
    Start();
    server.Player(1).Says("hello there");
    EXPECT_FALSE(server.game().HeardChat("hello there"));
    EXPECT_EQ(server.hooks().Last(&DLL_FUNCTIONS::pfnClientCommand), MRES_SUPERCEDE);

    standin::behaviour().clientCommandPre = MRES_HANDLED;
    server.Player(1).Says("hello there");
    EXPECT_TRUE(server.game().HeardChat("hello there"));
}

struct PackCase {
    META_RES mres;
    int pluginReturn;
    bool sent;
};

class HostPackOverride : public HostDispatch, public ::testing::WithParamInterface<PackCase> {};

// The world's players are drawn by the game (result 1); only OVERRIDE in the
// post hook replaces that answer.
TEST_P(HostPackOverride, OnlyOverrideReplacesTheGamesAnswer) {
    standin::behaviour().packPost = GetParam().mres;
    standin::behaviour().packPostReturn = GetParam().pluginReturn;
    Start();
    server.RunFrame();
    const host::PackedEntity* p = server.PackedEntityFor(1, server.Entity(2));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->gameResult, 1);
    EXPECT_EQ(standin::seen().packOrigRet, 1);  // orig_ret points at the game's result
    EXPECT_EQ(p->sent(), GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(Results, HostPackOverride,
                         ::testing::Values(PackCase{MRES_IGNORED, 0, true}, PackCase{MRES_HANDLED, 0, true},
                                           PackCase{MRES_OVERRIDE, 0, false}, PackCase{MRES_OVERRIDE, 1, true}));

// Metamod lets an override stand even where the game said no; orig_ret
// shows the plug-in that it did.
TEST_F(HostDispatch, OverrideStandsWhereTheGameHidTheEntity) {
    standin::behaviour().packPost = MRES_OVERRIDE;
    standin::behaviour().packPostReturn = 1;
    Start();
    server.game().HideEntity(2);
    server.RunFrame();
    // Entity 2 for viewer 2 is the frame's last packing.
    const host::PackedEntity* p = server.PackedEntityFor(2, server.Entity(2));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->gameResult, 0);
    EXPECT_EQ(standin::seen().packOrigRet, 0);
    EXPECT_TRUE(p->sent());
}

TEST_F(HostDispatch, ResultIsResetBeforeEveryHookAndAnUnwrittenResultIsRecordedAsUnset) {
    standin::behaviour().clientCommandPre = MRES_HANDLED;
    standin::behaviour().startFramePre = MRES_UNSET;
    Start();
    server.Player(1).ClientCommand("kill");
    server.RunFrame();
    EXPECT_EQ(standin::seen().mresAtHookEntry, MRES_UNSET);  // not HANDLED left over
    EXPECT_EQ(server.hooks().Last(&DLL_FUNCTIONS::pfnStartFrame), MRES_UNSET);
    EXPECT_EQ(server.hooks().Count(&DLL_FUNCTIONS::pfnStartFrame, Phase::kPre, MRES_UNSET), 1);
    EXPECT_GE(server.hooks().UnsetCount(), 1);
    EXPECT_FALSE(server.metamod().errors().empty());
}

TEST_F(HostDispatch, EngineHooksSeeTheGamesMessagesButNotThePluginsOwnCalls) {
    Start();
    int before = standin::seen().messageBeginCalls;
    server.Player(1).SwitchesTo(5);
    EXPECT_EQ(standin::seen().messageBeginCalls, before + 1);
    ASSERT_EQ(server.Player(1).Received("CurWeapon").size(), 1u);
    EXPECT_EQ(server.Player(1).Received("CurWeapon")[0].Ints(), (std::vector<int>{1, 5, 30}));

    // The plug-in's own engine table goes straight to the engine.
    const enginefuncs_t& eng = standin::engine();
    eng.pfnMessageBegin(MSG_ONE, server.game().msg("TextMsg"), nullptr, server.Entity(2));
    eng.pfnWriteByte(HUD_PRINTTALK);
    eng.pfnWriteString("hi");
    eng.pfnMessageEnd();
    EXPECT_EQ(standin::seen().messageBeginCalls, before + 1);
    ASSERT_FALSE(server.Player(2).Received("TextMsg").empty());
    EXPECT_EQ(server.Player(2).Received("TextMsg").back().String(), "hi");
}

TEST_F(HostDispatch, SupercedingAnEngineFunctionKeepsTheMessageFromTheEngine) {
    standin::behaviour().messageBeginPre = MRES_SUPERCEDE;
    Start();
    size_t before = server.engine().messages().size();
    server.game().Message(MSG_ALL, "HideWeapon").Send();
    // The begin never reached the engine, so its end is an engine error.
    EXPECT_EQ(server.engine().messages().size(), before);
    EXPECT_FALSE(server.engine().errors().empty());
}

TEST_F(HostDispatch, CreateFakeClientPostHookReadsTheBotThroughOrigRet) {
    Start();
    server.JoinAsBot(5, {"Bot", "leet", 1});
    EXPECT_EQ(standin::seen().fakeClientOrigRet, server.Entity(5));
    EXPECT_EQ(server.hooks().Count(&enginefuncs_t::pfnCreateFakeClient, Phase::kPost), 1);
    // The bot's own connection went straight to the game.
    EXPECT_TRUE(server.Entity(5)->v.flags & FL_FAKECLIENT);
}

TEST_F(HostDispatch, GettersAreThoseNamedInMetaFunctionsAtTheirVersions) {
    standin::behaviour().nameEngineGetters = false;
    Start();
    EXPECT_EQ(standin::seen().dllVersionAsked, INTERFACE_VERSION);
    EXPECT_EQ(standin::seen().engineVersionAsked, 0);  // not named, not called
    EXPECT_EQ(server.metamod().engine_pre().pfnMessageBegin, nullptr);
    server.Player(1).SwitchesTo(5);
    EXPECT_EQ(standin::seen().messageBeginCalls, 0);
}

TEST_F(HostDispatch, UserMessageIdsAreZeroUntilTheGamesFirstActivation) {
    ASSERT_TRUE(server.LoadPlugin(standin::Exports()));
    plugin_info_t* plid = server.metamod().info();
    mutil_funcs_t& util = server.metamod().util();
    EXPECT_EQ(util.pfnGetUserMsgID(plid, "CurWeapon", nullptr), 0);
    server.LoadMap("de_dust2");
    int id = util.pfnGetUserMsgID(plid, "CurWeapon", nullptr);
    EXPECT_GE(id, 64);
    EXPECT_EQ(util.pfnGetUserMsgID(plid, "TextMsg", nullptr), server.game().msg("TextMsg"));
    EXPECT_EQ(util.pfnGetUserMsgID(plid, "NoSuchMsg", nullptr), 0);
    server.LoadMap("de_aztec");
    EXPECT_EQ(util.pfnGetUserMsgID(plid, "CurWeapon", nullptr), id);
}

TEST_F(HostDispatch, LogConsoleEndsEveryLineItself) {
    ASSERT_TRUE(server.LoadPlugin(standin::Exports()));
    plugin_info_t* plid = server.metamod().info();
    server.metamod().util().pfnLogConsole(plid, "one %d", 1);
    server.metamod().util().pfnLogConsole(plid, "two\n");
    EXPECT_EQ(server.logs().console_lines(), (std::vector<std::string>{"one 1", "two", ""}));
    EXPECT_EQ(server.logs().metamod(host::LogChannel::kConsole), (std::vector<std::string>{"one 1", "two\n"}));
}

// A hook that moves an entity makes the engine link it, and the link asks
// the game for its box through Metamod, other plug-ins' hooks included.
// That inner call leaves the outer hook's result as the outer hook wrote it.
TEST_F(HostDispatch, ALinkMadeInsideAHookAsksTheGameAndLeavesTheHooksResult) {
    standin::behaviour().relinkInThink = true;
    standin::behaviour().setAbsBoxPre = MRES_HANDLED;
    Start();
    const int before = standin::seen().setAbsBoxCalls;
    server.hooks().Clear();
    server.RunFrame();
    EXPECT_EQ(standin::seen().setAbsBoxCalls, before + 2);  // the two players' thinks
    EXPECT_EQ(server.hooks().Count(&DLL_FUNCTIONS::pfnSetAbsBox, Phase::kPre, MRES_HANDLED), 2);
    EXPECT_EQ(server.hooks().Count(&DLL_FUNCTIONS::pfnPlayerPostThink, Phase::kPre, MRES_IGNORED), 2);
    EXPECT_TRUE(server.metamod().errors().empty());
}

TEST_F(HostDispatch, HumansThinkBeforeStartFrameAndBotsInsideIt) {
    Start();
    server.JoinAsBot(5, {"Bot", "leet", 1}, host::BotRoute::kPostThinkOnly);
    standin::seen().thinkOrder.clear();
    server.RunFrame();
    EXPECT_EQ(standin::seen().thinkOrder, (std::vector<int>{1, 2, 0, 5}));
    EXPECT_TRUE(server.PackedFor(5).empty());  // bots get no update
    EXPECT_FALSE(server.PackedFor(1).empty());
}

}  // namespace
