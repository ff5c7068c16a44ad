// What the packing of one server frame reads once: each player's side and
// the slot of the client being packed for. A change of a team or a model
// shows at the next server time; within one server time the frame's answer
// stands (a paused server's time stands still).
#include <gtest/gtest.h>

#include <limits>

#include "laser/frame_view.h"
#include "mods/mod_rule_classes.h"
#include "platform/hooks.h"
#include "fake_engine.h"

namespace {

// A viewer in slot 1 (gign), an enemy in slot 2 (leet) and a teammate in
// slot 3 (sas), each with a dot.
class FrameViewTest : public FakeEngineTest {
public:
    CMOD_CounterStrike cs;
    edict_t* viewer = nullptr;
    edict_t* enemy = nullptr;
    entity_state_t state{};

    void SetUp() override {
        FakeEngineTest::SetUp();
        engine.LendModHandler(&cs);
        const char* models[] = {nullptr, "gign", "leet", "sas"};
        for (int i = 1; i <= 3; ++i)
            engine.SetPlayerModel(engine.Player(i), models[i]);
        JoinThreeWithDots();
        viewer = engine.Entity(1);
        enemy = engine.Entity(2);
        engine.globals.time = 5.0f;
    }
    // Players 1 to 3 in their slots, each holding a dot.
    void JoinThreeWithDots() {
        for (int i = 1; i <= 3; ++i) {
            Activate(engine.Entity(i), i);
            g_Players[i].dot.Hold(engine.Entity(40 + i));
        }
    }
    int Pack(int owner, edict_t* host) {
        state = entity_state_t{};
        edict_t* ent = g_Players[owner].dot.entity;
        StartFrame();
        gpMetaGlobals->mres = MRES_UNSET;
        return AddToFullPack_Post(&state, engine.IndexOf(ent), ent, host, 0, 0, nullptr);
    }
    void NextFrame() { engine.globals.time += 0.01f; }
    // Counter-Strike sides come from the players' models.
    int ModelReads() const { return engine.CountCalls("InfoKeyValue model"); }
};

TEST_F(FrameViewTest, SidesAreReadOncePerServerFrame) {
    EXPECT_EQ(Pack(2, viewer), 0);
    EXPECT_EQ(gpMetaGlobals->mres, MRES_OVERRIDE);
    const int firstReads = ModelReads();
    EXPECT_GT(firstReads, 0);
    EXPECT_LE(firstReads, 3);  // one model for each usable slot

    EXPECT_EQ(Pack(2, viewer), 0);
    EXPECT_EQ(Pack(3, viewer), 1);
    EXPECT_EQ(Pack(1, enemy), 0);  // another client: looked up, sides kept
    EXPECT_EQ(ModelReads(), firstReads);

    NextFrame();
    EXPECT_EQ(Pack(2, viewer), 0);
    EXPECT_EQ(ModelReads(), 2 * firstReads);
}

TEST_F(FrameViewTest, AChangeOfSideShowsAtTheNextServerTime) {
    EXPECT_EQ(Pack(2, viewer), 0);
    engine.SetPlayerModel(enemy, "urban");  // the enemy joins the viewer's side
    EXPECT_EQ(Pack(2, viewer), 0) << "the frame's sides stand within one server time";
    NextFrame();
    EXPECT_EQ(Pack(2, viewer), 1);

    engine.SetPlayerModel(viewer, "terror");  // and now the viewer changes sides
    NextFrame();
    EXPECT_EQ(Pack(2, viewer), 0);
    EXPECT_EQ(Pack(3, viewer), 0);
}

TEST_F(FrameViewTest, MapStartAndANewHandlerDropTheFramesData) {
    EXPECT_EQ(Pack(2, viewer), 0);
    engine.SetPlayerModel(enemy, "urban");
    ForgetFrameView();  // what a new mod handler does
    EXPECT_EQ(Pack(2, viewer), 1);

    engine.SetPlayerModel(enemy, "leet");
    ResetPlayerSlots();
    JoinThreeWithDots();
    EXPECT_EQ(Pack(2, viewer), 0);
}

// The clients of one frame in the order the engine packs for them: each gets
// its own slot, and asking again for the same client costs no engine call.
TEST_F(FrameViewTest, ViewerIsLookedUpOncePerClientAndFrame) {
    struct Ask {
        const char* what;
        edict_t* client;
        int slot;
        bool askedBefore;
    };
    const Ask asks[] = {
        {"a new frame's first client may be null", nullptr, 0, false},
        {"the viewer", viewer, 1, false},
        {"the viewer again", viewer, 1, true},
        {"another client", enemy, 2, false},
        {"the viewer after another client", viewer, 1, false},
        {"no player: the plain answer, slot 0", engine.Entity(50), 0, false},
        {"null", nullptr, 0, false},
    };
    FrameView& frame = ThisFrame();
    for (const Ask& a : asks) {
        engine.calls.clear();
        EXPECT_EQ(frame.Viewer(a.client), &g_Players[a.slot]) << a.what;
        if (a.askedBefore) {
            EXPECT_TRUE(engine.calls.empty()) << a.what;
        }
    }
    // And the hook gives a null client no opinion.
    state = entity_state_t{};
    StartFrame();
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
        {"alive", engine.Entity(7), true}, {"inactive", engine.Entity(7), false}, {"dead", dead, true},
        {"notarget", hidden, true},       {"world", engine.World(), true},      {"no entity", nullptr, true},
    };
    engine.Player(7);
    PlayerSlot& slot = g_Players[7];
    for (const Case& c : cases) {
        slot.active = c.active;
        slot.edict = c.edict;
        NextFrame();
        EXPECT_EQ(ThisFrame().IsAlive(slot), slot.IsAlive()) << c.what;
        // And the viewer's, its side read with his slot.
        FrameView& frame = ThisFrame();
        frame.Viewer(c.edict);
        EXPECT_EQ(frame.ViewerIsAlive(), frame.IsAlive(*frame.viewer)) << c.what;
    }
}

// The world's team and model say nothing: only the engine's world test tells
// a slot that holds the world from a player, and such a slot is nobody's
// teammate.
TEST_F(FrameViewTest, OwnerHoldingTheWorldIsNobodysTeammate) {
    CMOD_DOD dod;
    engine.LendModHandler(&dod);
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
