/*
 * Exercises the AddToFullPack post hook for one viewer at a time: whether a laser is sent, whether
 * its interpolation bit is cleared and where the viewer's own laser ends up. The fixture sets up
 * players and lasers on a fake engine, and Pack refills the state, starts a frame and calls the
 * hook. Results are read from three places that belong together: the return value,
 * gpMetaGlobals->mres and the state. MRES_IGNORED keeps the game's answer, MRES_OVERRIDE replaces
 * it with the hook's.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "laser/visibility.h"
#include "platform/hooks.h"
#include "fake_engine.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// A bit other than EFLAG_SLERP, set beside it so that a filter wiping the whole byte is told apart
// from one clearing a single flag.
constexpr byte kOtherEflags = 0x10;

// A viewer in slot 1 and another player in slot 2, both with a beam and a
// dot; one entity that is no laser at all.
class VisibilityTest : public FakeEngineTest {
protected:
    fake::ScriptedModHandler mod;
    edict_t* viewer = nullptr;
    edict_t* other = nullptr;
    PlayerSlot* viewerSlot = nullptr;
    PlayerSlot* otherSlot = nullptr;
    // These initialisers run while the fixture is constructed, before SetUp, so they may rely only
    // on what the engine member offers by then.
    edict_t* ownBeam = engine.Entity(42);
    edict_t* ownDot = engine.Entity(43);
    edict_t* otherBeam = engine.Entity(40);
    edict_t* otherDot = engine.Entity(41);
    edict_t* crate = engine.Model(50, "models/crate.mdl", kRenderNormal, 0.0f);
    entity_state_t state{};

    void SetUp() override {
        FakeEngineTest::SetUp();
        engine.LendModHandler(&mod);
        viewer = engine.Player(1, Vector(10.0f, 20.0f, 30.0f));
        viewer->v.v_angle = Vector(5.0f, 60.0f, 0.0f);
        other = engine.Player(2, Vector(-300.0f, 0.0f, 0.0f));
        viewerSlot = &Activate(viewer, 1);
        otherSlot = &Activate(other, 2);
        viewerSlot->beam.Hold(ownBeam);
        viewerSlot->dot.Hold(ownDot);
        otherSlot->beam.Hold(otherBeam);
        otherSlot->dot.Hold(otherDot);
        // The viewer's beam ends on its gun: another slot's end entity.
        viewerSlot->beam.endEntity = viewer;
        // The beam's far end travels in `angles`. The entities' own origins differ from the packed
        // (1, 2, 3), so a filter copying them into the state would be noticed.
        ownBeam->v.angles = Vector(100.0f, 200.0f, -50.0f);
        ownBeam->v.origin = Vector(400.0f, 400.0f, 400.0f);
        ownDot->v.origin = Vector(400.0f, 400.0f, 400.0f);
        // Must stay last: calls made while setting up would otherwise spoil the tests that expect
        // an empty call list.
        engine.calls.clear();
    }

    void FillState() {
        // Every call starts from the same values, since the hook writes into this one state and a
        // loop over several entities would otherwise see the previous result.
        state = entity_state_t{};
        state.eflags = EFLAG_SLERP | kOtherEflags;
        state.origin = Vector(1.0f, 2.0f, 3.0f);
        state.mins = Vector(-1.0f, -2.0f, -3.0f);
        state.maxs = Vector(4.0f, 5.0f, 6.0f);
    }

    // Packs `ent` for `host` as the engine would, the game having decided
    // `gameResult`. Returns the hook's value; the result code is in mres.
    int Pack(edict_t* ent, edict_t* host, int player = 0, int gameResult = 1) {
        FillState();
        engine.gameResult = gameResult;
        StartFrame();
        // Set after StartFrame and right before the hook, so that the code a test reads was
        // written by this call.
        gpMetaGlobals->mres = MRES_UNSET;
        return AddToFullPack_Post(&state, engine.IndexOf(ent), ent, host, 0, player, nullptr);
    }
    int Pack(edict_t* ent) { return Pack(ent, viewer); }

    // The fields the filter may write, as FillState left them.
    void ExpectStateUntouched() {
        EXPECT_EQ(state.eflags, EFLAG_SLERP | kOtherEflags);
        EXPECT_EQ(state.origin, Vector(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(state.mins, Vector(-1.0f, -2.0f, -3.0f));
        EXPECT_EQ(state.maxs, Vector(4.0f, 5.0f, 6.0f));
    }
};

// --- No opinion ---------------------------------------------------------------

TEST_F(VisibilityTest, OutsideMultiplayerEverythingIsLeftToTheGame) {
    engine.globals.deathmatch = 0.0f;
    // The game's result is 1 by default here. The returned 1 has no effect under MRES_IGNORED, but
    // this gate is told apart from the later ones, which return 0.
    EXPECT_EQ(Pack(otherDot), 1);
    EXPECT_EQ(gpMetaGlobals->mres, MRES_IGNORED);
    EXPECT_TRUE(engine.calls.empty());
    ExpectStateUntouched();
}

TEST_F(VisibilityTest, LasersSwitchedOffEverythingIsLeftToTheGame) {
    g_Settings.lasersOn = false;
    EXPECT_EQ(Pack(otherDot), 1);
    EXPECT_EQ(gpMetaGlobals->mres, MRES_IGNORED);
    ExpectStateUntouched();
}

TEST_F(VisibilityTest, InactiveViewerIsLeftToTheGame) {
    // The slot still holds its entity and lasers; clearing `active` alone has to be enough to make
    // the filter stand back.
    viewerSlot->active = false;
    EXPECT_EQ(Pack(otherDot), 0);
    EXPECT_EQ(gpMetaGlobals->mres, MRES_IGNORED);
    ExpectStateUntouched();
}

TEST_F(VisibilityTest, EntityThatIsNoLaserCostsNoEngineCall) {
    EXPECT_EQ(Pack(crate), 0);
    EXPECT_EQ(gpMetaGlobals->mres, MRES_IGNORED);
    EXPECT_TRUE(engine.calls.empty());
    ExpectStateUntouched();
}

TEST_F(VisibilityTest, LaserTheGameHidesStaysHidden) {
    // With enemySees on, the other player's lasers would be sent if the hook ignored the game's 0,
    // so a wrong order of checks shows up here.
    g_Settings.enemySees = true;
    for (edict_t* ent : {otherBeam, otherDot, ownBeam, ownDot}) {
        EXPECT_EQ(Pack(ent, viewer, 0, 0), 0);
        EXPECT_EQ(gpMetaGlobals->mres, MRES_IGNORED);
        ExpectStateUntouched();
    }
}

TEST_F(VisibilityTest, WithoutGameResultNothingIsRefined) {
    // orig_ret is where a Metamod post hook finds the game's return value. The hook is called
    // directly because the test needs this pointer to stay null up to the call.
    gpMetaGlobals->orig_ret = nullptr;
    FillState();
    gpMetaGlobals->mres = MRES_UNSET;
    AddToFullPack_Post(&state, 41, otherDot, viewer, 0, 0, nullptr);
    EXPECT_EQ(gpMetaGlobals->mres, MRES_IGNORED);
    ExpectStateUntouched();
}

TEST_F(VisibilityTest, PlayersAreNeverFiltered) {
    // The viewer's own entity is the end entity of its beam.
    EXPECT_EQ(Pack(viewer, other, 1), 0);
    // Checked after each Pack, because the next one resets mres.
    EXPECT_EQ(gpMetaGlobals->mres, MRES_IGNORED);
    EXPECT_EQ(Pack(other, viewer, 1), 0);
    EXPECT_EQ(gpMetaGlobals->mres, MRES_IGNORED);
    ExpectStateUntouched();
}

struct DeadViewerCase {
    const char* name;
    void (*apply)(edict_t* viewer);
};

class DeadViewer : public VisibilityTest, public ::testing::WithParamInterface<DeadViewerCase> {};

// A viewer that is not alive is settled before the chat switch and before any owner rule, so even
// the interpolation bit survives and own lasers are not traced again.
TEST_P(DeadViewer, GetsEveryLaserExactlyAsPacked) {
    GetParam().apply(viewer);
    viewerSlot->showLasers = false;  // would hide everything from a living one
    for (edict_t* ent : {otherBeam, otherDot, ownBeam, ownDot}) {
        EXPECT_EQ(Pack(ent), 0);
        EXPECT_EQ(gpMetaGlobals->mres, MRES_IGNORED);
        ExpectStateUntouched();  // EFLAG_SLERP included
    }
    EXPECT_TRUE(engine.traces.empty());
}

// NaN compares false with everything, so the HealthNaN case passes only if being alive is tested
// as health > 0; a test for health <= 0 would take that viewer for a living one.
INSTANTIATE_TEST_SUITE_P(
    Visibility, DeadViewer,
    ::testing::Values(
        DeadViewerCase{"Dead", [](edict_t* v) { v->v.deadflag = DEAD_DEAD; }},
        DeadViewerCase{"HealthZero", [](edict_t* v) { v->v.health = 0.0f; }},
        DeadViewerCase{"HealthNaN", [](edict_t* v) { v->v.health = kNaN; }},
        DeadViewerCase{"NoTarget", [](edict_t* v) { v->v.flags |= FL_NOTARGET; }}),
    [](const ::testing::TestParamInfo<DeadViewerCase>& info) { return info.param.name; });

// --- Another player's laser -----------------------------------------------------

struct OtherLaserCase {
    const char* name;
    bool allowSetOff;
    bool showLasers;
    bool enemySees;
    bool teammates;
    bool haveModHandler;
    int sent;
};

class OtherLaser : public VisibilityTest, public ::testing::WithParamInterface<OtherLaserCase> {};

// The beam and the dot of another player obey the same rule, so each row is run for both. The
// override and the cleared bit are expected even when the laser is not sent.
TEST_P(OtherLaser, FollowsTheSwitchesAndTheTeams) {
    const OtherLaserCase& c = GetParam();
    g_Settings.allowSetOff = c.allowSetOff;
    g_Settings.enemySees = c.enemySees;
    viewerSlot->showLasers = c.showLasers;
    mod.teammates = c.teammates;
    if (!c.haveModHandler)
        InstallModHandler(nullptr);

    for (edict_t* ent : {otherBeam, otherDot}) {
        EXPECT_EQ(Pack(ent), c.sent);
        EXPECT_EQ(gpMetaGlobals->mres, MRES_OVERRIDE);
        EXPECT_EQ(state.eflags, kOtherEflags);  // only the interpolation bit goes
        EXPECT_EQ(state.origin, Vector(1.0f, 2.0f, 3.0f));  // never re-aimed
    }
    EXPECT_TRUE(engine.traces.empty());
    // The rule is asked about the viewer's side first, once per frame for
    // every slot.
    if (c.haveModHandler && !c.enemySees && (c.showLasers || !c.allowSetOff)) {
        // The handler needs asking only when neither the chat switch nor enemySees has settled the
        // matter, which is what the condition above spells out.
        ASSERT_FALSE(mod.teammateQuestions.empty());
    }
    // The order of the pair matters because an alliance can be one-sided: the viewer's view of the
    // owner counts, not the reverse.
    for (const auto& question : mod.teammateQuestions)
        EXPECT_EQ(question.first, viewerSlot);
}

// ViewerHidLasers has enemySees on and still expects 0, so the chat switch wins. The two
// HidingNotAllowed rows show that showLasers is ignored without allowSetOff: the teammate's laser
// is sent, the enemy's is not. NoModHandler expects 1 although `teammates` is false, since without
// a handler nobody counts as an enemy.
INSTANTIATE_TEST_SUITE_P(
    Visibility, OtherLaser,
    ::testing::Values(
        OtherLaserCase{"ViewerHidLasers", true, false, true, true, true, 0},
        OtherLaserCase{"HidingNotAllowed", false, false, false, true, true, 1},
        OtherLaserCase{"HidingNotAllowedEnemy", false, false, false, false, true, 0},
        OtherLaserCase{"EnemySeesEnemy", true, true, true, false, true, 1},
        OtherLaserCase{"EnemySeesTeammate", true, true, true, true, true, 1},
        OtherLaserCase{"EnemyHidden", true, true, false, false, true, 0},
        OtherLaserCase{"TeammateShown", true, true, false, true, true, 1},
        OtherLaserCase{"NoModHandler", true, true, false, false, false, 1}),
    [](const ::testing::TestParamInfo<OtherLaserCase>& info) { return info.param.name; });

// --- The viewer's own laser ------------------------------------------------------

struct OwnLaserCase {
    const char* name;
    bool dot;  // the dot, else the beam
    bool showOwnBeam;
    bool showOwnDot;
    bool fixOwnPosition;
    bool allowSetOff;
    bool showLasers;
    int sent;
    bool reaimed;
};

class OwnLaser : public VisibilityTest, public ::testing::WithParamInterface<OwnLaserCase> {};

TEST_P(OwnLaser, FollowsTheOwnSwitches) {
    const OwnLaserCase& c = GetParam();
    g_Settings.showOwnBeam = c.showOwnBeam;
    g_Settings.showOwnDot = c.showOwnDot;
    g_Settings.fixOwnPosition = c.fixOwnPosition;
    g_Settings.allowSetOff = c.allowSetOff;
    viewerSlot->showLasers = c.showLasers;

    EXPECT_EQ(Pack(c.dot ? ownDot : ownBeam), c.sent);
    EXPECT_EQ(gpMetaGlobals->mres, MRES_OVERRIDE);
    EXPECT_EQ(state.eflags, kOtherEflags);
    // The number of traces tells whether the laser was aimed again; where it lands is left to
    // ReaimTest.
    EXPECT_EQ(engine.traces.size(), c.reaimed ? 1u : 0u);
    if (!c.reaimed) {
        EXPECT_EQ(state.origin, Vector(1.0f, 2.0f, 3.0f));
    }
}

// DotNotShown and BeamNotShown each have the other kind's switch on, so a filter reading the wrong
// switch fails. ViewerHidLasers has both on and still expects 0.
INSTANTIATE_TEST_SUITE_P(
    Visibility, OwnLaser,
    ::testing::Values(
        OwnLaserCase{"DotAsPacked", true, false, true, false, true, true, 1, false},
        OwnLaserCase{"DotReaimed", true, false, true, true, true, true, 1, true},
        OwnLaserCase{"DotNotShown", true, true, false, true, true, true, 0, false},
        OwnLaserCase{"BeamNotShown", false, false, true, true, true, true, 0, false},
        OwnLaserCase{"BeamAsPacked", false, true, false, false, true, true, 1, false},
        OwnLaserCase{"BeamReaimed", false, true, false, true, true, true, 1, true},
        OwnLaserCase{"ViewerHidLasers", true, true, true, true, true, false, 0, false},
        OwnLaserCase{"HidingNotAllowed", true, true, true, true, false, false, 1, true}),
    [](const ::testing::TestParamInfo<OwnLaserCase>& info) { return info.param.name; });

// Fixes the view vectors so that the trace's end can be worked out by hand. The forward vector has
// length 1, as 0.36 + 0.64 = 1, so the traced line is exactly 8192 units long.
class ReaimTest : public VisibilityTest {
protected:
    void SetUp() override {
        VisibilityTest::SetUp();
        g_Settings.showOwnBeam = true;
        g_Settings.showOwnDot = true;
        engine.fixedVectors = true;
        engine.fixedForward = Vector(0.6f, 0.8f, 0.0f);
        engine.fixedRight = Vector(0.8f, -0.6f, 0.0f);
        engine.fixedUp = Vector(0.0f, 0.0f, 1.0f);
    }
    const Vector eye{10.0f, 20.0f, 47.0f};  // origin + view_ofs
    // The scripted hit point lies off the line of sight on purpose: the state can get it only from
    // the trace's end position, not from eye plus fraction times direction.
    const Vector h{300.0f, -40.0f, 47.0f};
};

TEST_F(ReaimTest, OwnDotIsTracedFromTheEye) {
    edict_t* wall = engine.Brush(60, kRenderNormal, 255.0f);
    engine.answers.push_back({0.3f, wall, true, h});

    EXPECT_EQ(Pack(ownDot), 1);

    ASSERT_EQ(engine.makeVectorsAngles.size(), 1u);
    EXPECT_EQ(engine.makeVectorsAngles[0], viewer->v.v_angle);
    EXPECT_TRUE(engine.pointContentsAt.empty());
    ASSERT_EQ(engine.traces.size(), 1u);
    EXPECT_EQ(engine.traces[0].start, eye);
    // With the eye at (10, 20, 47) this is about (4925.2, 6573.6, 47).
    EXPECT_EQ(engine.traces[0].end,
              Vector(eye.x + 0.6f * 8192.0f, eye.y + 0.8f * 8192.0f, eye.z + 0.0f * 8192.0f));
    EXPECT_EQ(engine.traces[0].skip, viewer);
    EXPECT_EQ(state.origin, h);
    EXPECT_EQ(state.mins, Vector(-1.0f, -2.0f, -3.0f));  // a dot has no box
    EXPECT_EQ(state.maxs, Vector(4.0f, 5.0f, 6.0f));
    // Only this viewer's copy moves.
    EXPECT_EQ(ownDot->v.origin, Vector(400.0f, 400.0f, 400.0f));
}

TEST_F(ReaimTest, ReaimPassesThroughSeeThroughBrushes) {
    edict_t* window = engine.Brush(60, kRenderTransTexture, 100.0f);
    edict_t* wall = engine.Brush(61, kRenderNormal, 255.0f);
    engine.answers.push_back({0.1f, window});
    engine.answers.push_back({0.3f, wall, true, h});

    EXPECT_EQ(Pack(ownDot), 1);

    ASSERT_EQ(engine.traces.size(), 2u);
    // The second trace has to skip the window just hit, or it would stop at the same brush again.
    EXPECT_EQ(engine.traces[1].skip, window);
    EXPECT_EQ(state.origin, h);
}

TEST_F(ReaimTest, OwnBeamStartsOnTheNewPointAndKeepsItsBoxAroundBothEnds) {
    edict_t* wall = engine.Brush(60, kRenderNormal, 255.0f);
    engine.answers.push_back({0.3f, wall, true, h});

    EXPECT_EQ(Pack(ownBeam), 1);

    // a = (100, 200, -50), h = (300, -40, 47): the box spans both, relative to h.
    EXPECT_EQ(state.origin, h);
    // x: min(100, 300) - 300 = -200; y: min(200, -40) + 40 = 0; z: min(-50, 47) - 47 = -97. The
    // maxs follow in the same way as (0, 240, 0).
    EXPECT_EQ(state.mins, Vector(100.0f - 300.0f, -40.0f - -40.0f, -50.0f - 47.0f));
    EXPECT_EQ(state.maxs, Vector(300.0f - 300.0f, 200.0f - -40.0f, 47.0f - 47.0f));
}

TEST_F(ReaimTest, BeamBoxUsesAnglesAlsoInEntityPointMode) {
    // In entity-point mode `angles` is not the far end (the update does not
    // write it); the box is still made from it.
    ownBeam->v.rendermode = BEAM_ENTPOINT;
    ownBeam->v.angles = Vector(0.0f, 0.0f, 0.0f);
    edict_t* wall = engine.Brush(60, kRenderNormal, 255.0f);
    engine.answers.push_back({0.3f, wall, true, h});

    EXPECT_EQ(Pack(ownBeam), 1);

    // With the far end at zero, x runs from 0 to 300 and y from -40 to 0; taken relative to h that
    // gives -300 to 0 and 0 to 40.
    EXPECT_EQ(state.mins, Vector(-300.0f, 0.0f, -47.0f));
    EXPECT_EQ(state.maxs, Vector(0.0f, 40.0f, 0.0f));
}

TEST_F(ReaimTest, NaNViewAngleIsHarmless) {
    // Lets the view vectors depend on the angle again, so that the NaN takes part in the
    // calculation. The origin is not compared, as a NaN is unequal even to itself.
    engine.fixedVectors = false;
    viewer->v.v_angle = Vector(kNaN, 0.0f, kNaN);
    EXPECT_EQ(Pack(ownBeam), 1);
    EXPECT_EQ(gpMetaGlobals->mres, MRES_OVERRIDE);
}

TEST_F(VisibilityTest, NullEntityIsNoLaserThoughEmptyHandlersHoldNull) {
    FillState();
    gpMetaGlobals->mres = MRES_UNSET;
    // Slots without a laser hold a null entity, so a bare pointer comparison would match this call
    // with the first of them and override the game.
    AddToFullPack_Post(&state, 0, nullptr, viewer, 0, 0, nullptr);
    EXPECT_EQ(gpMetaGlobals->mres, MRES_IGNORED);
    ExpectStateUntouched();
}

}  // namespace
