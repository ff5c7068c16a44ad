// How often the engine links a player's beam and dot: once when an entity is
// new, once a frame while it moves (its box set only when the box changed),
// and never while it stands still. Read from the engine's call counts and
// its record of every entity's last link; wherever the plug-in leaves an
// entity unlinked, the engine's link must still hold it.
#include <gtest/gtest.h>

#include "scenario_support.h"

namespace {

using e2e::kLaserWeapon;
using e2e::kPlainWeapon;
using e2e::Laser;
using e2e::ScenarioServer;

// The plug-in's placement calls over some frames.
struct Placements {
    uint32_t setOrigin = 0;
    uint32_t setSize = 0;
};

Placements Since(host::Server& server, const Placements& before) {
    return {server.engine().calls("pfnSetOrigin") - before.setOrigin,
            server.engine().calls("pfnSetSize") - before.setSize};
}

Placements Now(host::Server& server) { return Since(server, Placements()); }

uint32_t Links(host::Server& server, const edict_t* e) { return server.engine().link(server.IndexOf(e)).count; }

// The box the engine last filed the entity under is the one the game made
// of where the entity is now: its origin and box, a unit wider each way.
::testing::AssertionResult LinkedWhereItIs(host::Server& server, const edict_t* e) {
    const host::Engine::LinkRecord& link = server.engine().link(server.IndexOf(e));
    const Vector unit(1.0f, 1.0f, 1.0f);
    const Vector absmin = e->v.origin + e->v.mins - unit;
    const Vector absmax = e->v.origin + e->v.maxs + unit;
    if (link.count > 0 && link.absmin == absmin && link.absmax == absmax)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "entity " << server.IndexOf(e) << " linked " << link.count << " times, last at (" << link.absmin.x
           << ", " << link.absmin.y << ", " << link.absmin.z << ")-(" << link.absmax.x << ", " << link.absmax.y
           << ", " << link.absmax.z << "), is at (" << absmin.x << ", " << absmin.y << ", " << absmin.z << ")-("
           << absmax.x << ", " << absmax.y << ", " << absmax.z << ")";
}

TEST(Relink, AStillLaserCostsNoPlacementFrameAfterFrame) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    s.JoinsWithLaser(1);
    s.server.RunFrame();
    const Laser laser = s.LaserOf(1);
    ASSERT_TRUE(laser.beam && laser.dot);
    const uint32_t beamLinks = Links(s.server, laser.beam), dotLinks = Links(s.server, laser.dot);

    const Placements before = Now(s.server);
    s.server.RunFrames(50);  // two polls among them
    const Placements cost = Since(s.server, before);
    EXPECT_EQ(cost.setOrigin, 0u);
    EXPECT_EQ(cost.setSize, 0u);
    EXPECT_EQ(Links(s.server, laser.beam), beamLinks);
    EXPECT_EQ(Links(s.server, laser.dot), dotLinks);
    EXPECT_TRUE(LinkedWhereItIs(s.server, laser.beam));
    EXPECT_TRUE(LinkedWhereItIs(s.server, laser.dot));
    EXPECT_TRUE(s.server.engine().errors().empty());
}

// Each frame the player moves as the case says; per frame the beam and the
// dot are linked once each, by the one call that does it.
TEST(Relink, AMovingLaserIsLinkedOnceAFrameAndItsBoxSetOnlyWhenItChanged) {
    struct Case {
        const char* what;
        Vector step;      // the player's origin, per frame
        float turn;       // his yaw, degrees per frame
        uint32_t setOrigin, setSize;  // per frame, beam and dot together
    } const cases[] = {
        // Both ends move alike: the beam's box, relative to its origin, stays.
        {"strafing, aim fixed", Vector(0, 3, 0), 0.0f, 2, 0},
        // The hit point slides along the wall: the box changes, and setting
        // it links the beam at its new origin too.
        {"turning in place", Vector(0, 0, 0), 0.5f, 1, 1},
        {"walking and turning", Vector(2, 1, 0), 0.25f, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScenarioServer s("cstrike");
        s.MapLoads();
        host::Player p = s.JoinsWithLaser(1);
        s.server.RunFrame();
        const Laser laser = s.LaserOf(1);
        ASSERT_TRUE(laser.beam && laser.dot);

        Vector origin = e2e::LaneOf(1);
        float yaw = 0.0f;
        for (int frame = 0; frame < 10; ++frame) {
            origin = origin + c.step;
            yaw += c.turn;
            p.SetOrigin(origin);
            p.SetViewAngles(Vector(0.0f, yaw, 0.0f));
            const Placements before = Now(s.server);
            const uint32_t beamLinks = Links(s.server, laser.beam), dotLinks = Links(s.server, laser.dot);
            s.server.RunFrame();
            const Placements cost = Since(s.server, before);
            EXPECT_EQ(cost.setOrigin, c.setOrigin) << "frame " << frame;
            EXPECT_EQ(cost.setSize, c.setSize) << "frame " << frame;
            EXPECT_EQ(Links(s.server, laser.beam), beamLinks + 1) << "frame " << frame;
            EXPECT_EQ(Links(s.server, laser.dot), dotLinks + 1) << "frame " << frame;
            ASSERT_TRUE(LinkedWhereItIs(s.server, laser.beam)) << "frame " << frame;
            ASSERT_TRUE(LinkedWhereItIs(s.server, laser.dot)) << "frame " << frame;
        }
        EXPECT_TRUE(s.ShowsLaser(1));
    }
}

// The engine hands a freed edict out again at once here, so the new beam and
// dot take the very edicts of the old ones, cleared and unlinked, and are
// placed exactly where the old ones stood: they must be linked all the same.
TEST(Relink, ALaserMadeAgainOnTheOldEdictsAndPlaceIsLinked) {
    ScenarioServer s("cstrike");
    s.server.engine().edicts().set_reuse_delay(0.0f);
    s.MapLoads();
    host::Player p = s.JoinsWithLaser(1);
    s.server.RunFrame();
    const Laser old = s.LaserOf(1);
    ASSERT_TRUE(old.beam && old.dot);
    const Vector beamAt = old.beam->v.origin, dotAt = old.dot->v.origin;
    const int beamIndex = s.server.IndexOf(old.beam), dotIndex = s.server.IndexOf(old.dot);

    p.SwitchesTo(kPlainWeapon);
    s.server.RunFrame();  // marked for removal, freed at the frame's end
    ASSERT_EQ(s.EffectCount(), 0);
    p.SwitchesTo(kLaserWeapon);
    s.server.RunFrame();

    const Laser again = s.LaserOf(1);
    ASSERT_TRUE(again.beam && again.dot);
    EXPECT_EQ(s.server.IndexOf(again.beam), beamIndex);
    EXPECT_EQ(s.server.IndexOf(again.dot), dotIndex);
    EXPECT_EQ(again.beam->v.origin, beamAt);
    EXPECT_EQ(again.dot->v.origin, dotAt);
    EXPECT_TRUE(LinkedWhereItIs(s.server, again.beam));
    EXPECT_TRUE(LinkedWhereItIs(s.server, again.dot));
}

}  // namespace

// Another plug-in (or the game) places the still laser's beam or dot
// elsewhere with the engine's own calls; at the player's next frame the
// laser is back where he aims, and the engine must file it there again,
// though its place is the one the plug-in last linked it at.
TEST(Relink, ALaserPlacedElsewhereByOthersIsLinkedAgainWhereItBelongs) {
    struct Case {
        const char* what;
        bool dot;
        void (*place)(host::Engine&, edict_t*);
    } const cases[] = {
        {"the dot moved", true,
         [](host::Engine& engine, edict_t* e) {
             const Vector elsewhere = Vector(e->v.origin) + Vector(-300.0f, 40.0f, 0.0f);
             engine.SetOrigin(e, elsewhere);
         }},
        {"the beam moved", false,
         [](host::Engine& engine, edict_t* e) {
             const Vector elsewhere = Vector(e->v.origin) + Vector(-300.0f, 40.0f, 0.0f);
             engine.SetOrigin(e, elsewhere);
         }},
        {"the beam's box set", false,
         [](host::Engine& engine, edict_t* e) {
             const Vector lo(-8.0f, -8.0f, -8.0f), hi(8.0f, 8.0f, 8.0f);
             engine.SetSize(e, lo, hi);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScenarioServer s("cstrike");
        s.MapLoads();
        s.JoinsWithLaser(1);
        s.server.RunFrame();
        const Laser laser = s.LaserOf(1);
        ASSERT_TRUE(laser.beam && laser.dot);
        edict_t* moved = c.dot ? laser.dot : laser.beam;
        const Vector at = moved->v.origin;

        c.place(s.server.engine(), moved);
        s.server.RunFrame();
        EXPECT_EQ(Vector(moved->v.origin), at);
        EXPECT_TRUE(LinkedWhereItIs(s.server, moved));
        // Linked there once; from then on still again.
        const uint32_t links = Links(s.server, moved);
        s.server.RunFrames(5);
        EXPECT_EQ(Links(s.server, moved), links);
        EXPECT_TRUE(LinkedWhereItIs(s.server, laser.beam));
        EXPECT_TRUE(LinkedWhereItIs(s.server, laser.dot));
    }
}
