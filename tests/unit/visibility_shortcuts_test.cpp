// The short cuts of the per-entity filter: the viewer looked up once per
// frame, the viewer's entity not asked about twice in one call, and the team
// rule of the team-number mods evaluated without the virtual call. Each must
// give the answers of the plain path.
#include <gtest/gtest.h>

#include <limits>

#include "laser/hooks.h"
#include "laser/visibility.h"
#include "mods/mod_handlers.h"
#include "stub_engine_aim.h"

namespace {

using aimstub::StubEngine;

// A viewer in slot 1 (team 1), an enemy in slot 2 (team 2) and a teammate in
// slot 3 (team 1), each with a dot; Day of Defeat's team rule.
class ShortcutTest : public ::testing::Test {
public:
    aimstub::SavedPluginState saved;
    StubEngine engine;
    CMOD_DOD dod;
    edict_t* viewer = nullptr;
    edict_t* enemy = nullptr;
    edict_t* teammate = nullptr;
    entity_state_t state{};

    void SetUp() override {
        aimstub::ResetLaserState();
        ResetPlayerSlots();
        g_ModHandler = &dod;
        viewer = engine.Player(1);
        enemy = engine.Player(2);
        teammate = engine.Player(3);
        viewer->v.team = 1;
        enemy->v.team = 2;
        teammate->v.team = 1;
        for (int i = 1; i <= 3; ++i) {
            aimstub::Activate(engine.Edict(i), i);
            g_Players[i].dot.entity = engine.Edict(40 + i);
        }
    }

    int Pack(edict_t* ent, edict_t* host) {
        state = entity_state_t{};
        gpMetaGlobals->mres = MRES_UNSET;
        return AddToFullPack_Post(&state, engine.IndexOf(ent), ent, host, 0, 0, nullptr);
    }
    edict_t* DotOf(int slot) { return g_Players[slot].dot.entity; }
};

TEST_F(ShortcutTest, LaterLasersOfTheFrameCostTheEnemyNoEngineCall) {
    EXPECT_EQ(Pack(DotOf(2), viewer), 0);
    EXPECT_EQ(gpMetaGlobals->mres, MRES_OVERRIDE);
    EXPECT_GT(engine.engineCalls, 0);  // the viewer's look-up

    engine.engineCalls = 0;
    EXPECT_EQ(Pack(DotOf(2), viewer), 0);
    EXPECT_EQ(gpMetaGlobals->mres, MRES_OVERRIDE);
    EXPECT_EQ(engine.engineCalls, 0);

    // A teammate's laser: the engine is asked about the owner only.
    EXPECT_EQ(Pack(DotOf(3), viewer), 1);
    EXPECT_EQ(gpMetaGlobals->mres, MRES_OVERRIDE);
    EXPECT_EQ(engine.engineCalls, 1);
}

TEST_F(ShortcutTest, ViewerLookUpIsMadeAgainForAnotherHostFrameOrWorld) {
    struct Step {
        const char* what;
        void (*change)(ShortcutTest&);
        bool asks;
    };
    const Step steps[] = {
        {"first look-up", [](ShortcutTest&) {}, true},
        {"same host, same frame", [](ShortcutTest&) {}, false},
        {"next frame", [](ShortcutTest& t) { t.engine.globals.time += 0.01f; }, true},
        {"map start", [](ShortcutTest&) { ResetPlayerSlots(); }, true},
        {"same frame again", [](ShortcutTest&) {}, false},
    };
    for (const Step& s : steps) {
        s.change(*this);
        engine.engineCalls = 0;
        EXPECT_EQ(GetViewerSlot(viewer), &g_Players[1]) << s.what;
        EXPECT_EQ(engine.engineCalls > 0, s.asks) << s.what;
    }

    // Another host, and another engine's globals (a new world), ask anew.
    engine.engineCalls = 0;
    EXPECT_EQ(GetViewerSlot(enemy), &g_Players[2]);
    EXPECT_GT(engine.engineCalls, 0);
    globalvars_t otherWorld = engine.globals;
    gpGlobals = &otherWorld;
    engine.engineCalls = 0;
    EXPECT_EQ(GetViewerSlot(enemy), &g_Players[2]);
    EXPECT_GT(engine.engineCalls, 0);
    gpGlobals = &engine.globals;
    // An entity outside the players gets the plain answer, slot 0.
    EXPECT_EQ(GetViewerSlot(engine.Edict(50)), GetPlayerSlot(engine.Edict(50)));
}

TEST_F(ShortcutTest, OwnerHoldingTheWorldIsNoTeammateOnTheShortPathEither) {
    // The world's team is 0, and so is the viewer's: only the engine's world
    // test tells them apart.
    viewer->v.team = 0;
    g_Players[3].edict = engine.World();
    EXPECT_EQ(Pack(DotOf(3), viewer), 0);
    EXPECT_EQ(gpMetaGlobals->mres, MRES_OVERRIDE);
    EXPECT_FALSE(dod.IsTeammate(&g_Players[1], &g_Players[3]));
}

TEST_F(ShortcutTest, IsAliveKnowingAPresentEntityAgreesWithIsAlive) {
    struct Case {
        const char* what;
        edict_t* edict;
        bool active;
    };
    edict_t* dead = engine.Player(5);
    dead->v.deadflag = DEAD_DEAD;
    const Case cases[] = {
        {"alive", viewer, true},          {"inactive", viewer, false}, {"dead", dead, true},
        {"world", engine.World(), true},  {"no entity", nullptr, true},
    };
    PlayerSlot& slot = g_Players[7];
    for (const Case& c : cases) {
        slot.active = c.active;
        slot.edict = c.edict;
        for (const edict_t* present : {static_cast<const edict_t*>(nullptr), static_cast<const edict_t*>(c.edict),
                                       static_cast<const edict_t*>(enemy)}) {
            // The short cut is only ever offered an entity found present.
            if (present == engine.World())
                continue;
            EXPECT_EQ(slot.IsAlive(present), slot.IsAlive()) << c.what;
        }
    }
}

// The deathmatch gate tests the bits of the float: the same answer as
// comparing it with 0.0f, for every kind of value.
TEST_F(ShortcutTest, DeathmatchGateAnswersLikeTheFloatCompare) {
    const float values[] = {0.0f, -0.0f, 1.0f, 2.0f, 0.5f, -1.0f, std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (float value : values) {
        engine.globals.deathmatch = value;
        EXPECT_EQ(IsMultiplayer(), value != 0.0f) << value;
    }
}

// The filter evaluates the simple team rules itself; every handler must get
// IsEnemyOf == !IsTeammate, over slots of every kind.
class TeamRuleTest : public ShortcutTest {};

// Models by team for the handlers that tell sides by the player model.
char* InfoBufferOf(edict_t* e) { return reinterpret_cast<char*>(e); }
char* ModelKey(char* buffer, const char*) {
    static char models[][8] = {"", "gign", "leet"};
    const int team = reinterpret_cast<edict_t*>(buffer)->v.team;
    return models[team >= 0 && team <= 2 ? team : 0];
}

TEST_F(TeamRuleTest, IsEnemyOfIsNotIsTeammateForEveryHandler) {
    g_engfuncs.pfnGetInfoKeyBuffer = &InfoBufferOf;
    g_engfuncs.pfnInfoKeyValue = &ModelKey;
    CMODDefault plain;
    CMOD_CounterStrike cs;
    CMOD_OP4CTF ctf;
    CMOD_TFC tfc;
    CMOD_NS ns;
    CBaseMODHandler* handlers[] = {&plain, &cs, &ctf, &tfc, &dod, &ns};

    edict_t* sameTeam = engine.Player(4);
    sameTeam->v.team = 1;
    PlayerSlot& inactive = g_Players[5];
    inactive = g_Players[3];
    inactive.active = false;
    PlayerSlot& holdsWorld = g_Players[6];
    holdsWorld.active = true;
    holdsWorld.edict = engine.World();
    PlayerSlot& holdsNothing = g_Players[8];
    holdsNothing.active = true;
    holdsNothing.edict = nullptr;
    aimstub::Activate(sameTeam, 4);
    PlayerSlot* slots[] = {nullptr, &g_Players[1], &g_Players[2], &g_Players[3], &g_Players[4],
                           &inactive, &holdsWorld, &holdsNothing};

    for (CBaseMODHandler* handler : handlers) {
        g_ModHandler = handler;
        for (PlayerSlot* first : slots)
            for (PlayerSlot* second : slots)
                EXPECT_EQ(IsEnemyOf(first, second), !handler->IsTeammate(first, second))
                    << "handler rule " << static_cast<int>(handler->teamRule) << ", slots "
                    << (first ? first - g_Players : -1) << " and " << (second ? second - g_Players : -1);
    }
}

}  // namespace
