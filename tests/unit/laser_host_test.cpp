// The aim trace, the per-frame update, the viewer filter and the chat toggle
// on the simulated server, with the plug-in's own objects linked in: real
// box geometry, the engine's view vectors and Metamod's dispatch.
#include <gtest/gtest.h>

#include <memory>

#include "laser/start_frame.h"
#include "laser/weapon_watcher.h"
#include "plugin/exports.h"
#include "linked_plugin.h"
#include "plugin_globals.h"
#include "server.h"

namespace {

constexpr int kWeapon = 5;
constexpr float kTolerance = 1e-3f;

class LaserOnHost : public ::testing::Test {
protected:
    // The linked plug-in's state, put back for the tests that run after.
    PluginGlobals saved = PluginGlobals::Save();
    std::unique_ptr<host::Server> server;

    void SetUp() override {
        server = std::make_unique<host::Server>(host::ServerOptions().GameDir("valve"));
        ASSERT_TRUE(server->LoadPlugin(LinkedPlugin())) << server->load_error();
    }
    void TearDown() override {
        if (server) {
            EXPECT_TRUE(server->unexpected_calls().empty());
            EXPECT_TRUE(server->engine().errors().empty());
            // Forced: the plug-in unloads only at startup otherwise, and a
            // server that quits with it attached would make a mod handler
            // that the restored globals then lose.
            EXPECT_TRUE(server->UnloadPlugin(PT_ANYTIME, PNL_CMD_FORCED));
            server.reset();
        }
        saved.Restore();
    }

    // A map along +x: optionally a brush entity at x 100, and a wall at 300.
    void LoadMap(int windowMode = -1, float windowAmt = 0.0f) {
        host::MapLayout map("laser_range");
        map.Wall({300, -1000, -1000}, {310, 1000, 1000});
        if (windowMode >= 0)
            map.Window({100, -1000, -1000}, {102, 1000, 1000}, windowMode, windowAmt);
        server->LoadMap(map);
        // The map start loaded the profiles from the game folder; this test
        // wants one known weapon.
        WeaponProfile& p = g_WeaponProfiles[kWeapon];
        p = WeaponProfile{};
        p.enabled = true;
        p.red = 255;
        p.width = 10;
        p.offsetRight = 10;
        p.offsetForward = 14;
        p.attachment = -1;
    }

    // A player at the origin, looking along +x, holding the weapon.
    host::Player Shooter(int index, const Vector& origin = Vector()) {
        host::Player p = server->Join(index);
        p.SetOrigin(origin);
        p.SetViewAngles(Vector(0.0f, 0.0f, 0.0f));
        p.SwitchesTo(kWeapon);
        return p;
    }

    PlayerSlot& Slot(int index) { return g_Players[index]; }
};

TEST_F(LaserOnHost, LaserPassesASeeThroughWindowAndStopsAtTheWall) {
    LoadMap(kRenderTransTexture, 100.0f);
    host::Player shooter = Shooter(1);
    server->RunFrame();

    const Vector eye = shooter.Eye();
    PlayerSlot& slot = Slot(1);
    ASSERT_NE(slot.dot.entity, nullptr);
    // Looking along +x the right vector is -y: the muzzle sits 10 units to
    // the right of and 14 ahead of the eye.
    const Vector muzzle(eye.x + 14.0f, eye.y - 10.0f, eye.z);
    EXPECT_NEAR(slot.beam.endPoint.x, muzzle.x, kTolerance);
    EXPECT_NEAR(slot.beam.endPoint.y, muzzle.y, kTolerance);
    EXPECT_NEAR(slot.dot.entity->v.origin.x, 300.0f, kTolerance);
    EXPECT_NEAR(slot.dot.entity->v.origin.y, muzzle.y, kTolerance);
    EXPECT_NEAR(slot.dot.entity->v.origin.z, muzzle.z, kTolerance);
    EXPECT_EQ(slot.beam.entity->v.origin, slot.dot.entity->v.origin);
}

TEST_F(LaserOnHost, OpaqueWindowStopsTheLaser) {
    LoadMap(kRenderTransTexture, 255.0f);
    Shooter(1);
    server->RunFrame();

    ASSERT_NE(Slot(1).dot.entity, nullptr);
    EXPECT_NEAR(Slot(1).dot.entity->v.origin.x, 100.0f, kTolerance);
}

TEST_F(LaserOnHost, MuzzleInsideAWallPutsTheDotOnTheMuzzle) {
    LoadMap();
    // The player stands with the muzzle (14 ahead) inside the wall.
    host::Player shooter = Shooter(1, Vector(290.0f, 0.0f, 0.0f));
    server->RunFrame();

    const Vector eye = shooter.Eye();
    ASSERT_NE(Slot(1).dot.entity, nullptr);
    EXPECT_EQ(Slot(1).dot.entity->v.origin, Vector(eye.x + 14.0f, eye.y - 10.0f, eye.z));
    EXPECT_EQ(Slot(1).beam.origin, Slot(1).beam.endPoint);
}

TEST_F(LaserOnHost, OwnDotIsReaimedFromTheEyeWhileOthersSeeItFromTheMuzzle) {
    LoadMap();
    host::Player shooter = Shooter(1);
    Shooter(2, Vector(0.0f, 200.0f, 0.0f));
    server->RunFrame();

    edict_t* dot = Slot(1).dot.entity;
    ASSERT_NE(dot, nullptr);
    const host::PackedEntity* own = server->PackedEntityFor(1, dot);
    const host::PackedEntity* seen = server->PackedEntityFor(2, dot);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(seen, nullptr);
    ASSERT_TRUE(own->sent());
    ASSERT_TRUE(seen->sent());
    const Vector eye = shooter.Eye();
    EXPECT_NEAR(own->state.origin.x, 300.0f, kTolerance);
    EXPECT_NEAR(own->state.origin.y, eye.y, kTolerance);  // on the crosshair
    EXPECT_NEAR(seen->state.origin.y, eye.y - 10.0f, kTolerance);  // beside it
    EXPECT_EQ(own->state.eflags & EFLAG_SLERP, 0);
    // The viewer's own beam is off by default.
    EXPECT_FALSE(server->WasSent(1, Slot(1).beam.entity));
    EXPECT_TRUE(server->WasSent(2, Slot(1).beam.entity));
}

TEST_F(LaserOnHost, HidebeamHidesEveryLaserFromThatViewerAlone) {
    LoadMap();
    host::Player first = Shooter(1);
    host::Player second = Shooter(2, Vector(0.0f, 200.0f, 0.0f));

    first.ClearReceived();  // the game's join notices
    second.ClearReceived();
    second.Says("hidebeam");
    server->RunFrame();

    EXPECT_FALSE(Slot(2).showLasers);
    const std::vector<host::UserMessage> replies = second.Received("TextMsg");
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].dest, MSG_ONE);
    EXPECT_EQ(replies[0].Int(0), HUD_PRINTTALK);
    EXPECT_EQ(replies[0].String(0),
              "[Emberline] Hiding emberlines (other people still can see your beam)\n");
    EXPECT_TRUE(first.Received("TextMsg").empty());
    // The game never saw the line: nobody reads it in chat.
    EXPECT_TRUE(first.Received("SayText").empty());
    EXPECT_TRUE(second.Received("SayText").empty());
    for (edict_t* laser : {Slot(1).beam.entity, Slot(1).dot.entity, Slot(2).dot.entity}) {
        ASSERT_NE(laser, nullptr);
        EXPECT_FALSE(server->WasSent(2, laser));
    }
    EXPECT_TRUE(server->WasSent(1, Slot(2).dot.entity));
    EXPECT_TRUE(server->WasSent(1, Slot(1).dot.entity));

    // An ordinary line still reaches everybody.
    first.Says("gg");
    EXPECT_EQ(second.Received("SayText").size(), 1u);
}

TEST_F(LaserOnHost, TraceThatNeverAdvancesStillEndsTheFrame) {
    LoadMap(kRenderTransTexture, 0.0f);
    Shooter(1);
    const std::vector<edict_t*> walls = server->EntitiesOfClass("func_wall");
    ASSERT_EQ(walls.size(), 1u);  // the window; no dot exists yet
    edict_t* window = walls[0];
    server->world().set_never_advances(window);

    server->RunFrame();

    EXPECT_NE(Slot(1).dot.entity, nullptr);
}

TEST_F(LaserOnHost, HitWithoutEntityEndsTheLaserThere) {
    LoadMap(kRenderTransTexture, 0.0f);
    Shooter(1);
    server->world().set_null_hit(true);

    server->RunFrame();

    ASSERT_NE(Slot(1).dot.entity, nullptr);
    EXPECT_NEAR(Slot(1).dot.entity->v.origin.x, 100.0f, kTolerance);
}

}  // namespace
