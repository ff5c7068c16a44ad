/*
 * Runs the player post-think hook frame by frame on the fake engine and checks what it leaves
 * behind: the Metamod result, the slot's beam and dot handlers with their entities, and the
 * engine's log of view vectors, point checks and traces. The fixture prepares one player who
 * passes every gate, and each test changes one condition and calls Think. The tests follow the
 * hook's own order: first the gates, then the muzzle and aim maths, then what reaches the two
 * effects. Expected positions are computed again in float and compared exactly, so the order of
 * the additions matters here too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/hooks.h"
#include "fake_engine.h"

namespace {

constexpr int kWeapon = 5;
// Every ordered comparison with NaN is false, so a test such as health <= 0 lets it through. The
// cases using it pin down that the hook copes.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class LaserUpdateTest : public FakeEngineTest {
protected:
    // A member of the fixture, so each test starts with fresh answers and an empty list of
    // questions, and the handler outlives the test body that uses it.
    fake::ScriptedModHandler mod;
    edict_t* player = nullptr;
    PlayerSlot* slot = nullptr;

    // The base SetUp comes first because the rest builds on the fake engine it prepares. The three
    // offsets are all different, so swapping two axes moves the muzzle and fails the position
    // tests.
    void SetUp() override {
        FakeEngineTest::SetUp();
        engine.LendModHandler(&mod);
        player = engine.Player(1, Vector(64.0f, -128.0f, 36.0f));
        player->v.v_angle = Vector(10.0f, 30.0f, 0.0f);
        slot = &Activate(player, 1);
        // Set by hand, since no weapon watcher runs here. Without a valid weapon id the hook takes
        // the laser away.
        slot->weaponId = kWeapon;
        WeaponProfile& p = g_WeaponProfiles[kWeapon];
        p.enabled = true;
        p.red = 200;
        p.green = 20;
        p.blue = 40;
        p.offsetRight = 3;
        p.offsetUp = 7;
        p.offsetForward = 11;
        p.width = 12;
        p.attachment = -1;
    }

    // Runs one frame for the entity. The result is reset first, so a hook that returns without
    // setting one shows up as MRES_UNSET instead of repeating the previous frame's answer.
    META_RES Think(edict_t* entity) {
        gpMetaGlobals->mres = MRES_UNSET;
        PlayerPostThink(entity);
        return gpMetaGlobals->mres;
    }
    META_RES Think() { return Think(player); }
};

// --- The hook's gates ------------------------------------------------------

TEST_F(LaserUpdateTest, OutsideMultiplayerNothingHappens) {
    engine.globals.deathmatch = 0.0f;
    EXPECT_EQ(Think(), MRES_IGNORED);
    // Stronger than finding no beam: the gate must come before any engine call that the fake
    // records.
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(slot->beam.entity, nullptr);
}

TEST_F(LaserUpdateTest, LasersSwitchedOffNothingHappens) {
    g_Settings.lasersOn = false;
    EXPECT_EQ(Think(), MRES_IGNORED);
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(slot->beam.entity, nullptr);
}

TEST_F(LaserUpdateTest, ActiveSlotIsUpdatedAndReportsHandled) {
    EXPECT_EQ(Think(), MRES_HANDLED);
    EXPECT_NE(slot->beam.entity, nullptr);
    EXPECT_NE(slot->dot.entity, nullptr);
}

TEST_F(LaserUpdateTest, InactiveHumanStaysInactive) {
    edict_t* human = engine.Player(2);
    // Player 2 was never activated. Only fake clients are taken in by this hook; a human's slot
    // has to be activated elsewhere.
    EXPECT_EQ(Think(human), MRES_IGNORED);
    EXPECT_FALSE(g_Players[2].active);
    EXPECT_TRUE(engine.makeVectorsAngles.empty());
}

TEST_F(LaserUpdateTest, InactiveBotIsTakenInAndDrawnFromTheNextFrame) {
    edict_t* bot = engine.Player(2);
    bot->v.flags |= FL_FAKECLIENT;

    // The first frame only activates the slot, so it reports ignored and creates no entity.
    // Drawing starts with the second call below.
    EXPECT_EQ(Think(bot), MRES_IGNORED);
    PlayerSlot& botSlot = g_Players[2];
    EXPECT_TRUE(botSlot.active);
    EXPECT_EQ(botSlot.edict, bot);
    EXPECT_EQ(botSlot.beam.entity, nullptr);

    botSlot.weaponId = kWeapon;  // as the weapon watcher would
    EXPECT_EQ(Think(bot), MRES_HANDLED);
    EXPECT_NE(botSlot.beam.entity, nullptr);
    EXPECT_NE(botSlot.dot.entity, nullptr);
}

TEST_F(LaserUpdateTest, NullEntityIsIgnored) {
    EXPECT_EQ(Think(nullptr), MRES_IGNORED);
    // Index 0 is where a missing entity would end up if it were turned into a slot number, so that
    // slot must stay inactive.
    EXPECT_FALSE(g_Players[0].active);
}

// --- When the laser is taken away -------------------------------------------

struct NoLaserCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table capture nothing. The player and slot
    // come in as arguments, and the profile and mod handler are reached through globals.
    void (*apply)(edict_t* player, PlayerSlot* slot);
};

class NoLaser : public LaserUpdateTest, public ::testing::WithParamInterface<NoLaserCase> {};

TEST_P(NoLaser, RemovesBothEntitiesAndReportsIgnored) {
    // The laser must exist before it can be taken away, so one good frame runs first. The edicts
    // are kept because the handlers drop their pointers on removal.
    ASSERT_EQ(Think(), MRES_HANDLED);
    edict_t* beam = slot->beam.entity;
    edict_t* dot = slot->dot.entity;
    ASSERT_NE(beam, nullptr);
    ASSERT_NE(dot, nullptr);
    // Forgets the first frame's records, so the checks at the end speak for the refused frame
    // alone.
    engine.makeVectorsAngles.clear();
    engine.traces.clear();

    GetParam().apply(player, slot);
    EXPECT_EQ(Think(), MRES_IGNORED);

    EXPECT_EQ(slot->beam.entity, nullptr);
    EXPECT_EQ(slot->dot.entity, nullptr);
    // Removal marks the edict for the engine to free later, which is why its flags can still be
    // read here.
    EXPECT_NE(beam->v.flags & FL_KILLME, 0);
    EXPECT_NE(dot->v.flags & FL_KILLME, 0);
    // The refusal is settled before the aim is worked out, so a player without a laser costs no
    // view vectors and no trace.
    EXPECT_TRUE(engine.makeVectorsAngles.empty());
    EXPECT_TRUE(engine.traces.empty());
}

INSTANTIATE_TEST_SUITE_P(
    LaserUpdate, NoLaser,
    ::testing::Values(
        NoLaserCase{"Dying", [](edict_t* p, PlayerSlot*) { p->v.deadflag = DEAD_DYING; }},
        NoLaserCase{"HealthZero", [](edict_t* p, PlayerSlot*) { p->v.health = 0.0f; }},
        NoLaserCase{"HealthNaN", [](edict_t* p, PlayerSlot*) { p->v.health = kNaN; }},
        NoLaserCase{"NoTarget", [](edict_t* p, PlayerSlot*) { p->v.flags |= FL_NOTARGET; }},
        NoLaserCase{"NoWeapon", [](edict_t*, PlayerSlot* s) { s->weaponId = -1; }},
        NoLaserCase{"WeaponIdTooLarge", [](edict_t*, PlayerSlot* s) { s->weaponId = 32; }},
        NoLaserCase{"ProfileDisabled",
                    [](edict_t*, PlayerSlot*) { g_WeaponProfiles[kWeapon].enabled = false; }},
        NoLaserCase{"NotAllowed", [](edict_t*, PlayerSlot* s) { s->laserAllowed = false; }},
        NoLaserCase{"ModForbids",
                    [](edict_t*, PlayerSlot*) {
                        // The cast is unchecked and holds only because SetUp lent a
                        // ScriptedModHandler. A test that installs another handler type must not
                        // use this case.
                        static_cast<fake::ScriptedModHandler*>(g_ModHandler)->mayShow = false;
                    }}),
    [](const ::testing::TestParamInfo<NoLaserCase>& info) { return info.param.name; });

// The mod's rule decides for the slot being drawn, not for another.
TEST_F(LaserUpdateTest, ModHandlerDecidesForThisSlot) {
    edict_t* other = engine.Player(2, Vector(0.0f, 100.0f, 36.0f));
    PlayerSlot& otherSlot = Activate(other, 2);
    otherSlot.weaponId = kWeapon;
    // Slot 2 is active and holds an enabled weapon, so the mod's answer is the only thing that can
    // refuse it.
    mod.forbidden = &otherSlot;

    EXPECT_EQ(Think(), MRES_HANDLED);
    EXPECT_EQ(Think(other), MRES_IGNORED);

    EXPECT_NE(slot->dot.entity, nullptr);
    EXPECT_EQ(otherSlot.dot.entity, nullptr);
    EXPECT_EQ(otherSlot.beam.entity, nullptr);
    // Also fixes the number of questions: the mod is asked once per frame for the slot being
    // drawn, in call order.
    EXPECT_EQ(mod.mayShowQuestions, (std::vector<PlayerSlot*>{slot, &otherSlot}));
}

TEST_F(LaserUpdateTest, WithoutModHandlerTheLaserIsDrawn) {
    InstallModHandler(nullptr);
    EXPECT_EQ(Think(), MRES_HANDLED);
    EXPECT_NE(slot->dot.entity, nullptr);
}

// --- The vector maths --------------------------------------------------------

TEST_F(LaserUpdateTest, MuzzleSumsTheInnerOffsetsFirst) {
    // Values for which the grouping of the three float sums shows in the
    // last bit of x.
    engine.fixedVectors = true;
    // With fixedVectors set, the engine hands out these three vectors as they stand, whatever the
    // view angles are.
    engine.fixedForward = Vector(0.218181834f, 0.6f, -0.2f);
    engine.fixedRight = Vector(0.0857142881f, -0.8f, 0.0f);
    engine.fixedUp = Vector(0.0666666701f, 0.1f, 0.95f);
    player->v.origin = Vector(1000.3f, -5.25f, 12.5f);
    player->v.view_ofs = Vector(0.0f, 0.0f, 17.1f);
    player->v.origin.x = 1000.3f;
    player->v.view_ofs.x = 17.1f;

    Think();

    const Vector o = player->v.origin, vo = player->v.view_ofs;
    const Vector f = engine.fixedForward, r = engine.fixedRight, u = engine.fixedUp;
    float eye[3], muzzle[3], end[3];
    for (int i = 0; i < 3; ++i) {
        eye[i] = o[i] + vo[i];
        // The grouping is right * 3 + (up * 7 + forward * 11), and only then is the eye added. For
        // x that is about 0.257 + (0.467 + 2.400) = 3.124 on an eye at 1017.4, giving about
        // 1020.524. Floats of that size lie about 0.00006 apart, so a different rounding of the
        // small sum can move the result by one step.
        const float inner = u[i] * 7.0f + f[i] * 11.0f;
        const float offset = r[i] * 3.0f + inner;
        muzzle[i] = eye[i] + offset;
        end[i] = muzzle[i] + f[i] * 8192.0f;
    }
    const float otherGrouping = eye[0] + ((r[0] * 3.0f + u[0] * 7.0f) + f[0] * 11.0f);
    // Guards the test itself: if both groupings gave the same x, the exact comparisons below would
    // pass for either one.
    ASSERT_NE(otherGrouping, muzzle[0]) << "the values no longer tell the groupings apart";

    const Vector expectedMuzzle(muzzle[0], muzzle[1], muzzle[2]);
    // The solid check is made once, at the muzzle and not at the eye.
    ASSERT_EQ(engine.pointContentsAt.size(), 1u);
    EXPECT_EQ(engine.pointContentsAt[0], expectedMuzzle);
    ASSERT_EQ(engine.traces.size(), 1u);
    EXPECT_EQ(engine.traces[0].start, expectedMuzzle);  // from the muzzle, not the eye
    EXPECT_EQ(engine.traces[0].end, Vector(end[0], end[1], end[2]));
    // The shooter is left out of the trace, so the ray cannot stop on the player's own body.
    EXPECT_EQ(engine.traces[0].skip, player);
    EXPECT_EQ(slot->beam.endPoint, expectedMuzzle);
}

struct AngleCase {
    const char* name;
    Vector angles;
    int right, up, forward;
};

class MuzzleForAngles : public LaserUpdateTest, public ::testing::WithParamInterface<AngleCase> {};

// In the Level case, with forward along +x, right along -y and up along +z, offsets 3, 7 and 11
// move the muzzle by (11, -3, 7) from the eye, and the trace ends 8192 further along x.
TEST_P(MuzzleForAngles, FollowsTheViewAnglesAndOffsets) {
    const AngleCase& c = GetParam();
    player->v.v_angle = c.angles;
    // Differs from every view angle in the table, so reading the wrong field fails the check on
    // makeVectorsAngles.
    player->v.angles = Vector(1.0f, 2.0f, 3.0f);  // the body's, not the view's
    WeaponProfile& p = g_WeaponProfiles[kWeapon];
    p.offsetRight = c.right;
    p.offsetUp = c.up;
    p.offsetForward = c.forward;

    Think();

    ASSERT_EQ(engine.makeVectorsAngles.size(), 1u);
    EXPECT_EQ(engine.makeVectorsAngles[0], c.angles);
    // What the engine left for these angles.
    const Vector f = engine.globals.v_forward, r = engine.globals.v_right,
                 u = engine.globals.v_up;
    const Vector o = player->v.origin, vo = player->v.view_ofs;
    float muzzle[3], end[3];
    for (int i = 0; i < 3; ++i) {
        const float inner = u[i] * static_cast<float>(c.up) + f[i] * static_cast<float>(c.forward);
        muzzle[i] = (o[i] + vo[i]) + (r[i] * static_cast<float>(c.right) + inner);
        end[i] = muzzle[i] + f[i] * 8192.0f;
    }
    ASSERT_EQ(engine.traces.size(), 1u);
    EXPECT_EQ(engine.traces[0].start, Vector(muzzle[0], muzzle[1], muzzle[2]));
    EXPECT_EQ(engine.traces[0].end, Vector(end[0], end[1], end[2]));
    // Nothing hit: the laser runs the full length.
    EXPECT_EQ(slot->dot.origin, Vector(end[0], end[1], end[2]));
    EXPECT_EQ(slot->beam.origin, Vector(end[0], end[1], end[2]));
}

INSTANTIATE_TEST_SUITE_P(
    LaserUpdate, MuzzleForAngles,
    ::testing::Values(AngleCase{"Level", Vector(0.0f, 0.0f, 0.0f), 3, 7, 11},
                      AngleCase{"FacingLeft", Vector(0.0f, 90.0f, 0.0f), 5, 2, 20},
                      AngleCase{"LookingDown", Vector(-30.0f, 45.0f, 0.0f), 1, 1, 1},
                      AngleCase{"Rolled", Vector(10.0f, -135.0f, 5.0f), 8, 3, 16},
                      AngleCase{"NoOffsets", Vector(60.0f, 200.0f, 0.0f), 0, 0, 0}),
    [](const ::testing::TestParamInfo<AngleCase>& info) { return info.param.name; });

TEST_F(LaserUpdateTest, HitPointIsWhereTheTraceStopped) {
    edict_t* wall = engine.Brush(40, kRenderNormal, 255.0f);
    const Vector stop(300.0f, 10.0f, 40.0f);
    // One scripted answer replaces the unobstructed trace. The brush is drawn normally, so the
    // laser has to end on it instead of carrying on as it would through a see-through one.
    engine.answers.push_back({0.25f, wall, true, stop});

    EXPECT_EQ(Think(), MRES_HANDLED);

    EXPECT_EQ(slot->dot.origin, stop);
    EXPECT_EQ(slot->beam.origin, stop);  // the beam starts on the hit point
    EXPECT_EQ(slot->beam.endPoint, engine.traces[0].start);  // and ends on the muzzle
}

TEST_F(LaserUpdateTest, MuzzleInSolidPutsTheLaserOnTheMuzzle) {
    engine.pointContents = CONTENTS_SOLID;

    EXPECT_EQ(Think(), MRES_HANDLED);

    // A muzzle in solid skips the trace, and the muzzle itself serves as hit point.
    EXPECT_TRUE(engine.traces.empty());
    ASSERT_EQ(engine.pointContentsAt.size(), 1u);
    const Vector muzzle = engine.pointContentsAt[0];
    EXPECT_EQ(slot->dot.origin, muzzle);
    EXPECT_EQ(slot->beam.origin, muzzle);
    EXPECT_EQ(slot->beam.endPoint, muzzle);
    ASSERT_NE(slot->beam.entity, nullptr);
    // The low four bits of a beam's rendermode hold its type and the upper bits hold flags, hence
    // the mask.
    EXPECT_EQ(slot->beam.entity->v.rendermode & 0xF, BEAM_POINTS);
    // The box is relative to the beam's origin. Both ends coincide here, so it has no extent.
    EXPECT_EQ(slot->beam.entity->v.mins, Vector());
    EXPECT_EQ(slot->beam.entity->v.maxs, Vector());
}

TEST_F(LaserUpdateTest, ProfileColourAndWidthGoToBothEffects) {
    Think();
    // Both handlers are viewed through their common base. The casts give the braced list a single
    // pointer type, which the loop needs.
    for (const CBaseEffectEntityHandler* h :
         {static_cast<const CBaseEffectEntityHandler*>(&slot->beam),
          static_cast<const CBaseEffectEntityHandler*>(&slot->dot)}) {
        EXPECT_EQ(h->red, 200);
        EXPECT_EQ(h->green, 20);
        EXPECT_EQ(h->blue, 40);
        EXPECT_EQ(h->width, 12);
    }
}

struct AttachmentCase {
    const char* name;
    int attachment;
    bool onEntity;
};

class BeamEnd : public LaserUpdateTest, public ::testing::WithParamInterface<AttachmentCase> {};

TEST_P(BeamEnd, EndsOnTheGunAttachmentOrTheMuzzle) {
    const AttachmentCase& c = GetParam();
    g_WeaponProfiles[kWeapon].attachment = c.attachment;

    Think();

    // Zero is a real attachment and any negative number means none, so the rule is >= 0, not > 0.
    // With one, the beam ends on the player; without, on the fixed muzzle point.
    EXPECT_EQ(slot->beam.endEntity, c.onEntity ? player : nullptr);
    // The profile's number is handed on unchanged even when it is negative: -5 stays -5.
    EXPECT_EQ(slot->beam.endAttachment, c.attachment);
    EXPECT_EQ(slot->beam.endEntityIndex, c.onEntity ? 1 : 0);
    ASSERT_NE(slot->beam.entity, nullptr);
    EXPECT_EQ(slot->beam.entity->v.rendermode & 0xF, c.onEntity ? BEAM_ENTPOINT : BEAM_POINTS);
}

INSTANTIATE_TEST_SUITE_P(LaserUpdate, BeamEnd,
                         ::testing::Values(AttachmentCase{"Attachment2", 2, true},
                                           AttachmentCase{"Attachment0", 0, true},
                                           AttachmentCase{"NoAttachment", -1, false},
                                           AttachmentCase{"Below", -5, false}),
                         [](const ::testing::TestParamInfo<AttachmentCase>& info) {
                             return info.param.name;
                         });

// A switched-off effect is neither moved nor removed by the update.
struct SwitchCase {
    const char* name;
    bool beamOn, dotOn;
};

class EffectSwitch : public LaserUpdateTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(EffectSwitch, LeavesTheSwitchedOffEffectUntouched) {
    const SwitchCase& c = GetParam();
    // Both effects are on for this frame, so each has an entity and a known state to compare with
    // later.
    ASSERT_EQ(Think(), MRES_HANDLED);
    edict_t* beam = slot->beam.entity;
    edict_t* dot = slot->dot.entity;
    const Vector beamWas = beam->v.origin, dotWas = dot->v.origin;
    // The handler and its edict are noted separately, since either could change without the other.
    const Vector beamHandlerWas = slot->beam.origin, dotHandlerWas = slot->dot.origin;
    // Together with the new view angle below, this gives an updated effect a visible change in
    // colour and position: red goes from 200 to 1. An effect that is switched off must keep 200.
    g_WeaponProfiles[kWeapon].red = 1;

    g_Settings.beamOn = c.beamOn;
    g_Settings.dotOn = c.dotOn;
    player->v.v_angle = Vector(-20.0f, 170.0f, 0.0f);
    EXPECT_EQ(Think(), MRES_HANDLED);

    EXPECT_EQ(slot->beam.entity, beam);
    EXPECT_EQ(slot->dot.entity, dot);
    EXPECT_EQ(beam->v.flags & FL_KILLME, 0);
    EXPECT_EQ(dot->v.flags & FL_KILLME, 0);
    if (c.beamOn) {
        EXPECT_NE(slot->beam.origin, beamHandlerWas);
        EXPECT_EQ(slot->beam.red, 1);
    } else {
        EXPECT_EQ(beam->v.origin, beamWas);
        EXPECT_EQ(slot->beam.origin, beamHandlerWas);
        EXPECT_EQ(slot->beam.red, 200);
    }
    if (c.dotOn) {
        EXPECT_NE(slot->dot.origin, dotHandlerWas);
        EXPECT_EQ(slot->dot.red, 1);
    } else {
        EXPECT_EQ(dot->v.origin, dotWas);
        EXPECT_EQ(slot->dot.origin, dotHandlerWas);
        EXPECT_EQ(slot->dot.red, 200);
    }
}

INSTANTIATE_TEST_SUITE_P(LaserUpdate, EffectSwitch,
                         ::testing::Values(SwitchCase{"BeamOff", false, true},
                                           SwitchCase{"DotOff", true, false},
                                           SwitchCase{"BothOff", false, false}),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) {
                             return info.param.name;
                         });

// Unlike the BothOff case, no entity exists beforehand, so this shows that none is created.
// Handled means the slot passed the gates, not that something was drawn.
TEST_F(LaserUpdateTest, BothSwitchesOffStillReportsHandled) {
    g_Settings.beamOn = false;
    g_Settings.dotOn = false;
    EXPECT_EQ(Think(), MRES_HANDLED);
    EXPECT_EQ(slot->beam.entity, nullptr);
    EXPECT_EQ(slot->dot.entity, nullptr);
}

TEST_F(LaserUpdateTest, EntitiesAreReusedFromFrameToFrame) {
    Think();
    edict_t* beam = slot->beam.entity;
    edict_t* dot = slot->dot.entity;
    player->v.v_angle = Vector(0.0f, 100.0f, 0.0f);
    Think();
    // The second frame must move the same edicts. Creating new ones every frame would use up
    // entity numbers.
    EXPECT_EQ(slot->beam.entity, beam);
    EXPECT_EQ(slot->dot.entity, dot);
}

TEST_F(LaserUpdateTest, NaNViewAngleDoesNotStopTheFrame) {
    player->v.v_angle = Vector(kNaN, kNaN, 0.0f);
    EXPECT_EQ(Think(), MRES_HANDLED);
    // The end point is NaN as well, so a trace loop that relied on a comparison to finish might
    // never do so. Exactly one trace shows that it stopped at once.
    EXPECT_EQ(engine.traces.size(), 1u);
}

}  // namespace
