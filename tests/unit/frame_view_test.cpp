// What the packing of one server frame reads once: each player's side and
// the slot of the client being packed for. A change of a team or a model
// shows at the next server time; within one server time the frame's answer
// stands (a paused server's time stands still).
#include <gtest/gtest.h>

#include <limits>

#include "laser/frame_view.h"
#include "mods/mod_rule_classes.h"
#include "platform/hooks.h"
#include "stub_engine_aim.h"

namespace {

using aimstub::StubEngine;

// Counter-Strike sides: the model of each player, counted as the engine is
// asked for it. The info buffer of a player is the player's entity.
int g_ModelReads = 0;
const char* g_Models[kSlotCount] = {};
char* InfoBufferOf(edict_t* e) { return reinterpret_cast<char*>(e); }
char* ModelOf(char* buffer, const char*) {
    ++g_ModelReads;
    const int index = static_cast<int>(reinterpret_cast<edict_t*>(buffer) - StubEngine::Current()->Edict(0));
    static char empty[] = "";
    return const_cast<char*>(index >= 0 && index < kSlotCount && g_Models[index] ? g_Models[index] : empty);
}

// A viewer in slot 1 (gign), an enemy in slot 2 (leet) and a teammate in
// slot 3 (sas), each with a dot.
class FrameViewTest : public ::testing::Test {
public:
    aimstub::SavedPluginState saved;
    StubEngine engine;
    CMOD_CounterStrike cs;
    edict_t* viewer = nullptr;
    edict_t* enemy = nullptr;
    entity_state_t state{};

    void SetUp() override {
        aimstub::ResetLaserState();
        ResetPlayerSlots();
        g_ModHandler = &cs;
        g_engfuncs.pfnGetInfoKeyBuffer = &InfoBufferOf;
        g_engfuncs.pfnInfoKeyValue = &ModelOf;
        g_ModelReads = 0;
        const char* models[] = {nullptr, "gign", "leet", "sas"};
        for (int i = 1; i <= 3; ++i) {
            g_Models[i] = models[i];
            aimstub::Activate(engine.Player(i), i);
            g_Players[i].dot.Hold(engine.Edict(40 + i));
        }
        viewer = engine.Edict(1);
        enemy = engine.Edict(2);
        engine.globals.time = 5.0f;
    }
    void TearDown() override {
        for (const char*& model : g_Models)
            model = nullptr;
    }

    int Pack(int owner, edict_t* host) {
        state = entity_state_t{};
        gpMetaGlobals->mres = MRES_UNSET;
        edict_t* ent = g_Players[owner].dot.entity;
        aimstub::StartOfFrame();
        gpMetaGlobals->mres = MRES_UNSET;
        return AddToFullPack_Post(&state, engine.IndexOf(ent), ent, host, 0, 0, nullptr);
    }
    void NextFrame() { engine.globals.time += 0.01f; }
};

TEST_F(FrameViewTest, SidesAreReadOncePerServerFrame) {
    EXPECT_EQ(Pack(2, viewer), 0);
    EXPECT_EQ(gpMetaGlobals->mres, MRES_OVERRIDE);
    const int firstReads = g_ModelReads;
    EXPECT_GT(firstReads, 0);
    EXPECT_LE(firstReads, 3);  // one model for each usable slot

    engine.engineCalls = 0;
    EXPECT_EQ(Pack(2, viewer), 0);
    EXPECT_EQ(Pack(3, viewer), 1);
    EXPECT_EQ(Pack(1, enemy), 0);  // another client: looked up, sides kept
    EXPECT_EQ(g_ModelReads, firstReads);

    NextFrame();
    EXPECT_EQ(Pack(2, viewer), 0);
    EXPECT_EQ(g_ModelReads, 2 * firstReads);
}

TEST_F(FrameViewTest, AChangeOfSideShowsAtTheNextServerTime) {
    EXPECT_EQ(Pack(2, viewer), 0);
    g_Models[2] = "urban";  // the enemy joins the viewer's side
    EXPECT_EQ(Pack(2, viewer), 0) << "the frame's sides stand within one server time";
    NextFrame();
    EXPECT_EQ(Pack(2, viewer), 1);

    g_Models[1] = "terror";  // and now the viewer changes sides
    NextFrame();
    EXPECT_EQ(Pack(2, viewer), 0);
    EXPECT_EQ(Pack(3, viewer), 0);
}

TEST_F(FrameViewTest, MapStartAndANewHandlerDropTheFramesData) {
    EXPECT_EQ(Pack(2, viewer), 0);
    g_Models[2] = "urban";
    ForgetFrameView();  // what a new mod handler does
    EXPECT_EQ(Pack(2, viewer), 1);

    g_Models[2] = "leet";
    ResetPlayerSlots();
    for (int i = 1; i <= 3; ++i) {
        aimstub::Activate(engine.Edict(i), i);
        g_Players[i].dot.Hold(engine.Edict(40 + i));
    }
    EXPECT_EQ(Pack(2, viewer), 0);
}

TEST_F(FrameViewTest, ViewerIsLookedUpOncePerClientAndFrame) {
    FrameView& frame = ThisFrame();
    EXPECT_EQ(frame.Viewer(nullptr), &g_Players[0]) << "a new frame's first client may be null";
    engine.engineCalls = 0;
    EXPECT_EQ(frame.Viewer(viewer), &g_Players[1]);
    EXPECT_GT(engine.engineCalls, 0);
    engine.engineCalls = 0;
    EXPECT_EQ(frame.Viewer(viewer), &g_Players[1]);
    EXPECT_EQ(engine.engineCalls, 0);
    EXPECT_EQ(frame.Viewer(enemy), &g_Players[2]);
    EXPECT_GT(engine.engineCalls, 0);
    // Anything that is no player gets the plain answer, slot 0.
    EXPECT_EQ(frame.Viewer(engine.Edict(50)), &g_Players[0]);
    EXPECT_EQ(frame.Viewer(nullptr), &g_Players[0]);
    // And the hook gives a null client no opinion.
    state = entity_state_t{};
    aimstub::StartOfFrame();
    gpMetaGlobals->mres = MRES_UNSET;
    edict_t* dot = g_Players[2].dot.entity;
    NextFrame();
    EXPECT_EQ(AddToFullPack_Post(&state, engine.IndexOf(dot), dot, nullptr, 0, 0, nullptr), 0);
    EXPECT_EQ(gpMetaGlobals->mres, MRES_IGNORED);
}

// The frame's world test of a slot stands in for IsAlive's: the answers agree.
TEST_F(FrameViewTest, IsAliveOfTheFrameAgreesWithIsAlive) {
    struct Case {
        const char* what;
        edict_t* edict;
        bool active;
    };
    edict_t* dead = engine.Player(5);
    dead->v.deadflag = DEAD_DEAD;
    edict_t* hidden = engine.Player(6);
    hidden->v.flags |= FL_NOTARGET;
    const Case cases[] = {
        {"alive", engine.Edict(7), true}, {"inactive", engine.Edict(7), false}, {"dead", dead, true},
        {"notarget", hidden, true},       {"world", engine.World(), true},      {"no entity", nullptr, true},
    };
    engine.Player(7);
    PlayerSlot& slot = g_Players[7];
    for (const Case& c : cases) {
        slot.active = c.active;
        slot.edict = c.edict;
        NextFrame();
        EXPECT_EQ(ThisFrame().IsAlive(slot), slot.IsAlive()) << c.what;
    }
}

// The world's team and model say nothing: only the engine's world test tells
// a slot that holds the world from a player, and such a slot is nobody's
// teammate.
TEST_F(FrameViewTest, OwnerHoldingTheWorldIsNobodysTeammate) {
    CMOD_DOD dod;
    g_ModHandler = &dod;
    ForgetFrameView();
    viewer->v.team = 0;
    g_Players[3].edict = engine.World();
    EXPECT_EQ(Pack(3, viewer), 0);
    EXPECT_EQ(gpMetaGlobals->mres, MRES_OVERRIDE);
    EXPECT_FALSE(dod.IsTeammate(&g_Players[1], &g_Players[3]));
}

// The deathmatch gate tests the bits of the float: the same answer as
// comparing it with 0.0f, for every kind of value.
TEST_F(FrameViewTest, DeathmatchGateAnswersLikeTheFloatCompare) {
    const float values[] = {0.0f, -0.0f, 1.0f, 2.0f, 0.5f, -1.0f, std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (float value : values) {
        engine.globals.deathmatch = value;
        EXPECT_EQ(IsMultiplayer(), value != 0.0f) << value;
    }
}

}  // namespace
