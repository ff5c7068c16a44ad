// Lasers as players see them: a Counter-Strike match with two sides, lasers
// through windows and against walls, beams ending on the gun or on the
// muzzle point, each viewer's own dot on his crosshair, weapons without a
// laser, and dead players.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "host_consts.h"
#include "scenario_support.h"

namespace {

using e2e::kAttachedWeapon;
using e2e::kLaserWeapon;
using e2e::kPlainWeapon;
using e2e::kSurePoll;
using e2e::kWallX;
using e2e::Laser;
using e2e::Near;
using e2e::ScenarioServer;
using e2e::Seen;

// Two counter-terrorists (1, 2) and two terrorists (3, 4), all holding a
// laser weapon.
class CounterStrikeMatch : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so no server state carries over from one test to
    // the next.
    ScenarioServer s{"cstrike"};
    void SetUp() override {
        s.MapLoads();
        s.JoinsWithLaser(1, {"Gign", "gign"});
        s.JoinsWithLaser(2, {"Urban", "urban"});
        s.JoinsWithLaser(3, {"Terror", "terror"});
        s.JoinsWithLaser(4, {"Leet", "leet"});
        // The laser entities are looked up after a frame has run, so the tests start with them in
        // place.
        s.server.RunFrame();
    }
    // Splits the players between 2 and 3: for 2 and 3 the comparison is true == false, so they are
    // enemies; for 3 and 4 it is false == false, so they are mates.
    static bool SameSide(int a, int b) { return (a <= 2) == (b <= 2); }
    // Whether viewer v was sent both of owner o's laser entities (true),
    // neither (false); a split is a failure.
    bool SeesLaserOf(int viewer, int owner) {
        // These are EXPECT checks because a gtest ASSERT needs a function that returns void. A
        // split therefore records a failure and then returns false.
        const Laser l = s.LaserOf(owner);
        EXPECT_NE(l.beam, nullptr) << "player " << owner;
        EXPECT_NE(l.dot, nullptr) << "player " << owner;
        bool beam = s.server.Player(viewer).Sees(l.beam);
        bool dot = s.server.Player(viewer).Sees(l.dot);
        EXPECT_EQ(beam, dot) << "viewer " << viewer << ", owner " << owner;
        return beam && dot;
    }
};

TEST_F(CounterStrikeMatch, EnemiesLasersAreHiddenAndTeammatesShown) {
    // A player's own laser is skipped: by default he is sent his dot but not his beam, which
    // SeesLaserOf would report as a split.
    for (int viewer = 1; viewer <= 4; ++viewer)
        for (int owner = 1; owner <= 4; ++owner)
            if (owner != viewer) {
                EXPECT_EQ(SeesLaserOf(viewer, owner), SameSide(viewer, owner))
                    << "viewer " << viewer << ", owner " << owner;
            }
}

TEST_F(CounterStrikeMatch, WithEnemySeesOnEveryoneSeesEveryLaser) {
    s.server.Command("emberline_enemysees 1");
    // A changed cvar takes effect when the plug-in next polls it, so time has to pass before the
    // lasers are checked.
    s.server.RunFor(kSurePoll);
    for (int viewer = 1; viewer <= 4; ++viewer)
        for (int owner = 1; owner <= 4; ++owner)
            if (owner != viewer) {
                EXPECT_TRUE(SeesLaserOf(viewer, owner)) << "viewer " << viewer << ", owner " << owner;
            }
}

TEST_F(CounterStrikeMatch, APlayerWhoChangesSidesIsSeenByHisNewTeam) {
    // Establishes that the laser was hidden before the change; without this the later check would
    // prove nothing about changing sides.
    ASSERT_FALSE(SeesLaserOf(1, 3));
    s.server.Player(3).SetModel("sas");
    // One frame is enough for the new model to count, unlike a cvar, which waits for the poll. The
    // move works both ways: player 1 gains the laser and player 4, the former mate, loses it.
    s.server.RunFrame();
    EXPECT_TRUE(SeesLaserOf(1, 3));
    EXPECT_FALSE(SeesLaserOf(4, 3));
}

TEST_F(CounterStrikeMatch, ADeadPlayerWatchingIsSentEveryLaserAsTheGamePacksIt) {
    // Players 3 and 4 are enemies whose lasers were hidden from player 1 while he lived.
    s.server.Player(1).Dies();
    s.server.RunFrame();
    EXPECT_TRUE(SeesLaserOf(1, 3));
    EXPECT_TRUE(SeesLaserOf(1, 4));
    // Nobody is sent his laser: it is gone.
    EXPECT_EQ(s.LaserOf(1).beam, nullptr);
    EXPECT_EQ(s.LaserOf(1).dot, nullptr);
    // Three living players with a beam and a dot each make 6 entities.
    EXPECT_EQ(s.EffectCount(), 6);
}

// One kind of window and whether the laser should go through it. Render mode and amount decide
// together: an amount of 100 passes with kRenderTransTexture but stops with kRenderNormal.
struct WindowCase {
    const char* name;
    int rendermode;
    float renderamt;
    bool passes;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class LaserThroughAWindow : public ::testing::TestWithParam<WindowCase> {};

// A window across the range at x 500, the wall at x 1000.
TEST_P(LaserThroughAWindow, PassesSeeThroughGlassAndStopsAtTheFirstOpaqueSurface) {
    const WindowCase& c = GetParam();
    ScenarioServer s("cstrike");
    s.MapLoads(e2e::RangeMap("de_glass").Window({500, -5000, -5000}, {502, 5000, 5000}, c.rendermode, c.renderamt));
    s.JoinsWithLaser(1);
    s.server.RunFrame();

    const Laser l = s.LaserOf(1);
    ASSERT_NE(l.dot, nullptr);
    ASSERT_NE(l.beam, nullptr);
    // The expected end is the wall at x 1000. When the window stops the laser, x becomes 500, the
    // window's near face, while y and z stay because the laser runs along x.
    Vector hit = s.WallHitOf(1);
    if (!c.passes)
        hit.x = 500.0f;
    EXPECT_TRUE(Near(l.dot->v.origin, hit));
    EXPECT_TRUE(Near(l.beam->v.origin, hit)) << "the beam starts where the dot sits";
    EXPECT_TRUE(Near(l.beam->v.angles, s.MuzzleOf(1))) << "and runs back to the muzzle";
}

// The amounts sit close to each mode's limit: texture mode passes at 250 and stops at 255,
// additive mode stops at 0 and passes at 1.
INSTANTIATE_TEST_SUITE_P(
    Glass, LaserThroughAWindow,
    ::testing::Values(WindowCase{"TransTexture100", kRenderTransTexture, 100.0f, true},
                      WindowCase{"TransTexture255", kRenderTransTexture, 255.0f, false},
                      WindowCase{"TransTexture250", kRenderTransTexture, 250.0f, true},
                      WindowCase{"TransAdd0", kRenderTransAdd, 0.0f, false},
                      WindowCase{"TransAdd1", kRenderTransAdd, 1.0f, true},
                      WindowCase{"Normal", kRenderNormal, 100.0f, false}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

TEST(LaserThroughWindows, TwoPanesOneBehindTheOther) {
    ScenarioServer s("cstrike");
    // The panes use different render modes and stand at x 300 and x 600. The dot reaches the wall
    // at x 1000 only if the trace goes on after each of them.
    s.MapLoads(e2e::RangeMap("de_glass")
                   .Window({300, -5000, -5000}, {302, 5000, 5000}, kRenderTransTexture, 100)
                   .Window({600, -5000, -5000}, {602, 5000, 5000}, kRenderTransColor, 50));
    s.JoinsWithLaser(1);
    s.server.RunFrame();
    ASSERT_NE(s.LaserOf(1).dot, nullptr);
    EXPECT_TRUE(Near(s.LaserOf(1).dot->v.origin, s.WallHitOf(1)));
}

TEST(BeamEnd, OnTheGunsAttachmentOrOnTheMuzzlePoint) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    host::Player p = s.JoinsWithLaser(1, {"A", "gign"}, kAttachedWeapon);
    // Player 2 holds a weapon without a laser and serves as the viewer.
    s.JoinsWithLaser(2, {"B", "gign"}, e2e::kPlainWeapon);
    s.server.RunFrame();

    // Weapon 7 names attachment 1: the beam ends on the player's model.
    const Seen beam(s.LaserOf(1).beam);
    ASSERT_TRUE(beam.still_live());
    // A reference to the live entity, so the checks after the weapon switch read the new values
    // through the same name.
    const entvars_t& v = beam.edict->v;
    // The low four bits of a beam's rendermode hold its type; the higher bits are flags and are
    // masked off.
    EXPECT_EQ(v.rendermode & 0xF, 1) << "entity-point beam";
    EXPECT_EQ(v.aiment, p.edict());
    // A beam's skin packs its end entity: the index in the low 12 bits and the attachment above
    // them. Attachment 1 on player 1 gives 4096 + 1 = 4097.
    EXPECT_EQ(v.skin, (1 << 12) | 1);
    const Vector eye = p.Eye();
    EXPECT_TRUE(Near(v.origin, Vector(kWallX, eye.y, eye.z)));  // no offsets: straight ahead of the eye
    const host::PackedEntity* seen = s.PackedFor(2, beam.edict);
    ASSERT_NE(seen, nullptr);
    EXPECT_TRUE(seen->sent());
    // The entity holds an edict pointer, but the packed state carries the entity's index, here 1
    // for player 1.
    EXPECT_EQ(seen->state.aiment, 1);
    EXPECT_EQ(seen->state.entityType, host::kEntityBeam);

    // Weapon 5 names none: the same beam now ends on the muzzle point.
    p.SwitchesTo(kLaserWeapon);
    s.server.RunFrame();
    // The beam is changed in place: the same entity stays alive and goes from one type to the
    // other.
    ASSERT_TRUE(beam.still_live());
    EXPECT_EQ(s.LaserOf(1).beam, beam.edict);
    EXPECT_EQ(v.rendermode & 0xF, 0) << "points beam";
    EXPECT_EQ(v.aiment, nullptr);
    EXPECT_TRUE(Near(v.angles, s.MuzzleOf(1)));
    // The attachment bits must be cleared along with the type, or the old attachment would linger
    // in the field.
    EXPECT_EQ(v.skin & 0xF000, 0);
    EXPECT_TRUE(Near(v.origin, s.WallHitOf(1)));
    EXPECT_EQ(s.PackedFor(2, beam.edict)->state.aiment, 0);
}

TEST(BeamAndDot, WearTheWeaponsColourAndTheSizeSwitches) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    s.JoinsWithLaser(1);
    s.server.RunFrame();
    Laser l = s.LaserOf(1);
    ASSERT_NE(l.beam, nullptr);
    ASSERT_NE(l.dot, nullptr);
    for (edict_t* e : {l.beam, l.dot})
        EXPECT_TRUE(Near(e->v.rendercolor, Vector(255, 0, 0)));
    EXPECT_FLOAT_EQ(l.beam->v.scale, 4.0f);
    // Fresh from attach, the player thought before the first poll: the dot
    // is full size (width 4 / 10) until the poll reads the cvar's 0.5.
    EXPECT_FLOAT_EQ(l.dot->v.scale, 0.4f);
    // This frame lets the poll take effect: 4 / 10 * 0.5 = 0.2.
    s.server.RunFrame();
    EXPECT_FLOAT_EQ(l.dot->v.scale, 0.2f);

    s.server.Command("emberline_beamsize 2");
    s.server.Command("emberline_dotsize 1.5");
    s.server.RunFor(kSurePoll);
    // Each size is worked out from the weapon's width of 4: the beam is 4 * 2 = 8, the dot 4 / 10
    // * 1.5 = 0.6. The pointers fetched earlier still serve, as the entities are resized in place.
    EXPECT_FLOAT_EQ(l.beam->v.scale, 8.0f);
    EXPECT_FLOAT_EQ(l.dot->v.scale, 0.6f);
}

// Players 1 and 2 side by side, both with lasers; what each is sent of
// player 1's dot and beam.
class OwnLaser : public ::testing::Test {
protected:
    ScenarioServer s{"cstrike"};
    Laser own;
    void SetUp() override {
        s.MapLoads();
        s.JoinsWithLaser(1, {"Owner", "gign"});
        s.JoinsWithLaser(2, {"Mate", "urban"});
        Frame();
    }
    // Runs a frame and fetches the laser again, so that own matches what was last packed. If a
    // check fails during SetUp, gtest does not run the test body.
    void Frame() {
        s.server.RunFrame();
        own = s.LaserOf(1);
        ASSERT_NE(own.beam, nullptr);
        ASSERT_NE(own.dot, nullptr);
    }
    // The wall point straight ahead of the eye, for a player looking along x. WallHitOf gives the
    // point reached from the muzzle instead, and the tests below tell the two apart.
    Vector Crosshair() {
        Vector eye = s.server.Player(1).Eye();
        return Vector(kWallX, eye.y, eye.z);
    }
};

TEST_F(OwnLaser, TheOwnersDotSitsOnHisCrosshairWhileOthersSeeItFromTheMuzzle) {
    // Each viewer gets his own packed copy of the one dot entity, so the same edict can show up in
    // two places.
    const host::PackedEntity* mine = s.PackedFor(1, own.dot);
    const host::PackedEntity* theirs = s.PackedFor(2, own.dot);
    ASSERT_TRUE(mine && mine->sent());
    ASSERT_TRUE(theirs && theirs->sent());
    EXPECT_TRUE(Near(mine->state.origin, Crosshair()));
    EXPECT_TRUE(Near(theirs->state.origin, s.WallHitOf(1)));
    EXPECT_TRUE(Near(own.dot->v.origin, s.WallHitOf(1))) << "only the owner's copy moves";
}

TEST_F(OwnLaser, WithoutTheFixBothSeeTheDotFromTheMuzzle) {
    s.server.Command("emberline_fix_own_position 0");
    s.server.RunFor(kSurePoll);
    // Packs the entities once more with the new setting, so the copies read below are not from
    // before the poll.
    Frame();
    EXPECT_TRUE(Near(s.PackedFor(1, own.dot)->state.origin, s.WallHitOf(1)));
    EXPECT_TRUE(Near(s.PackedFor(2, own.dot)->state.origin, s.WallHitOf(1)));
}

TEST_F(OwnLaser, TheOwnBeamIsShownOnlyWhenSwitchedOnAndThenStartsOnTheCrosshair) {
    EXPECT_FALSE(s.server.Player(1).Sees(own.beam));
    EXPECT_TRUE(s.server.Player(2).Sees(own.beam));

    s.server.Command("emberline_show_own_beam 1");
    s.server.RunFor(kSurePoll);
    Frame();
    const host::PackedEntity* mine = s.PackedFor(1, own.beam);
    ASSERT_TRUE(mine && mine->sent());
    const Vector h = Crosshair();
    const Vector a = s.MuzzleOf(1);
    EXPECT_TRUE(Near(mine->state.origin, h));
    EXPECT_TRUE(Near(mine->state.angles, a)) << "the end stays on the muzzle";
    // mins and maxs are relative to the origin, so the box must be rebuilt once the start moves to
    // the crosshair. With the start at (1000, 0, 0) and the muzzle at (20, 5, -3), mins is (-980,
    // 0, -3) and maxs is (0, 5, 0).
    EXPECT_TRUE(Near(mine->state.mins, Vector(std::min(a.x, h.x) - h.x, std::min(a.y, h.y) - h.y,
                                               std::min(a.z, h.z) - h.z)));
    EXPECT_TRUE(Near(mine->state.maxs, Vector(std::max(a.x, h.x) - h.x, std::max(a.y, h.y) - h.y,
                                               std::max(a.z, h.z) - h.z)));
    EXPECT_EQ(mine->state.eflags & EFLAG_SLERP, 0) << "the game's interpolation flag is cleared";
    EXPECT_TRUE(Near(s.PackedFor(2, own.beam)->state.origin, s.WallHitOf(1)));
}

TEST_F(OwnLaser, TheOwnDotCanBeSwitchedOffForItsOwner) {
    s.server.Command("emberline_show_own_dot 0");
    s.server.RunFor(kSurePoll);
    Frame();
    // The switch touches the owner's view alone; his mate is still sent the dot.
    EXPECT_FALSE(s.server.Player(1).Sees(own.dot));
    EXPECT_TRUE(s.server.Player(2).Sees(own.dot));
}

TEST(Weapons, AWeaponWithoutAProfileShowsNothing) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    host::Player p = s.JoinsWithLaser(1);
    s.JoinsWithLaser(2, {}, kPlainWeapon);
    s.server.RunFrame();
    ASSERT_TRUE(s.ShowsLaser(1));
    // The two entities are player 1's beam and dot.
    EXPECT_EQ(s.EffectCount(), 2) << "player 2 holds weapon 9, which has no width";

    p.SwitchesTo(kPlainWeapon);
    s.server.RunFrame();
    // The count drops to zero, so the entities are removed and not merely hidden from viewers.
    EXPECT_EQ(s.EffectCount(), 0);
    EXPECT_EQ(s.server.hooks().Last(&DLL_FUNCTIONS::pfnPlayerPostThink), MRES_IGNORED);

    p.SwitchesTo(kLaserWeapon);
    s.server.RunFrame();
    EXPECT_TRUE(s.ShowsLaser(1));
}

TEST(Weapons, ADeadPlayersLaserDisappearsAndComesBackWhenHeRespawns) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    host::Player victim = s.JoinsWithLaser(1);
    s.JoinsWithLaser(2);
    s.server.RunFrame();
    // Remembers the entities themselves, so that after the death the test can ask whether these
    // very ones are still live.
    const Seen beam(s.LaserOf(1).beam), dot(s.LaserOf(1).dot);

    victim.Dies();
    s.server.RunFrame();
    EXPECT_FALSE(beam.still_live());
    EXPECT_FALSE(dot.still_live());
    EXPECT_EQ(s.LaserOf(1).dot, nullptr);
    EXPECT_TRUE(s.ShowsLaser(2));

    victim.Respawns();
    s.server.RunFrame();
    EXPECT_TRUE(s.ShowsLaser(1)) << "he still holds the same weapon";
}

TEST(Weapons, AnIdReportedAsABitFlagIsDecodedWhenTheFileSaysSo) {
    // The profile text replaces the default one: ids are read as flags, and weapon 5 is given a
    // width of 4.
    ScenarioServer s("cstrike", "[cstrike]\nAmmoIdIsFlag=1\n5_width=4\n");
    s.MapLoads();
    host::Player p = s.JoinsWithLaser(1, {}, kPlainWeapon);
    // The id is sent as 1 << 5 = 32 and has to be decoded back to 5 to find the width. The player
    // joined with weapon 9, so his laser can come only from this report.
    s.server.game().SendCurWeapon(1, 1, 1 << kLaserWeapon, 30);
    s.server.RunFrame();
    EXPECT_TRUE(s.ShowsLaser(1));

    p.SwitchesTo(kLaserWeapon);  // 5 read as a flag is weapon 2, which has no laser
    s.server.RunFrame();
    EXPECT_EQ(s.EffectCount(), 0);
}

TEST(Weapons, AReportOfAnInactiveWeaponChangesNothing) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    s.JoinsWithLaser(1);
    // The second argument, 0, marks the weapon as not active. Were the report taken as a switch to
    // weapon 9, the laser would vanish.
    s.server.game().SendCurWeapon(1, 0, kPlainWeapon, 0);
    s.server.RunFrame();
    EXPECT_TRUE(s.ShowsLaser(1));
}

TEST(Weapons, DebugLinesShowTheIdsThePluginSees) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    host::Player p = s.JoinsWithLaser(3);
    s.server.Command("emberline_debug 2");
    s.server.RunFor(kSurePoll);
    // Clears what was logged so far, because the check below compares the whole list of console
    // lines.
    s.server.logs().Clear();

    p.SwitchesTo(kAttachedWeapon);

    // No frame runs after the switch, so both lines must come while the weapon report itself is
    // handled, in this order and with nothing else between them.
    EXPECT_EQ(s.server.logs().alerts(at_console),
              (std::vector<std::string>{"[[CurWeapon]] [player-id:3]\n", "  <[Current weapon id(playerid:3)] Id:7>\n"}));
}

}  // namespace
