// A full server whose players switch weapons: each switch to a weapon without
// a laser marks the beam and dot for removal, and the engine keeps a freed
// edict out of use for half a second, so lasers made again and again hold
// edicts long after they are gone. The map's edict limit (1365 for 32 slots)
// must never be reached, and at a normal pace the laser still comes at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "scenario_support.h"

namespace {

using e2e::kLaserWeapon;
using e2e::kPlainWeapon;
using e2e::ScenarioServer;

constexpr int kPlayers = 32;

// Edicts the lasers may hold at any moment, in use or freed less than the
// reuse delay ago: six per effect and player. Normal play holds one per
// effect; a slot that makes its two entities a few times within half a
// second and then waits holds about five per effect; the engine's limit
// leaves about 40 per effect.
constexpr int kLaserEdictBound = kPlayers * 2 * 6;

class FullServer : public ::testing::Test {
protected:
    ScenarioServer s{"cstrike"};
    void SetUp() override {
        s.server.hooks().set_recording(false);
        s.MapLoads();
        for (int i = 1; i <= kPlayers; ++i)
            s.JoinsWithLaser(i, {"Player" + std::to_string(i), i % 2 ? "gign" : "terror"}, kPlainWeapon);
        s.server.RunFrames(3);
        for (int i = 1; i <= kPlayers; ++i)
            s.server.Player(i).ClearReceived();
    }
    void AllSwitchTo(int weapon) {
        for (int i = 1; i <= kPlayers; ++i)
            s.server.Player(i).SwitchesTo(weapon);
    }
    int Held() { return s.server.engine().edicts().HeldCount(s.server.globals().time); }
    std::string Errors() { return ::testing::PrintToString(s.server.engine().errors()); }
};

TEST_F(FullServer, FlickingWeaponsEveryFrameForThirtySecondsHoldsABoundedNumberOfEdicts) {
    s.server.set_pack_interval(50);
    const int withoutLasers = Held();  // the world, the players, the map
    ASSERT_EQ(s.EffectCount(), 0);
    const float start = s.server.globals().time;
    int worst = 0;
    float worstAt = start;
    int frame = 0;
    // A bind that switches weapons every frame.
    while (s.server.globals().time < start + 30.0f && s.server.engine().errors().empty()) {
        AllSwitchTo(frame++ % 2 == 0 ? kLaserWeapon : kPlainWeapon);
        s.server.RunFrame();
        const int held = Held() - withoutLasers;
        if (held > worst) {
            worst = held;
            worstAt = s.server.globals().time;
        }
        if (frame % 100 == 0)
            s.server.engine().ClearMessages();
    }
    EXPECT_TRUE(s.server.engine().errors().empty())
        << "after " << s.server.globals().time - start << " s: " << Errors();
    EXPECT_LE(worst, kLaserEdictBound) << "at " << worstAt - start << " s";

    // The flicking stops on the laser weapon: the lasers are back within
    // half a second.
    AllSwitchTo(kLaserWeapon);
    s.server.RunFor(0.5f + 0.02f);
    s.server.set_pack_interval(1);
    s.server.RunFrame();
    for (int i = 1; i <= kPlayers; ++i)
        EXPECT_TRUE(s.ShowsLaser(i)) << "player " << i;
    EXPECT_TRUE(s.server.engine().errors().empty()) << Errors();
}

class NormalPace : public FullServer, public ::testing::WithParamInterface<float> {};

// Every switch to the laser weapon shows the laser in the very next frame.
TEST_P(NormalPace, EverySwitchToALaserWeaponShowsTheLaserInTheNextFrame) {
    const float between = GetParam();
    const float frametime = s.server.globals().frametime;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("switch " + std::to_string(round));
        const bool laser = round % 2 == 0;
        AllSwitchTo(laser ? kLaserWeapon : kPlainWeapon);
        s.server.RunFrame();
        if (laser) {
            for (int i = 1; i <= kPlayers; ++i)
                EXPECT_TRUE(s.ShowsLaser(i)) << "player " << i;
        } else {
            EXPECT_EQ(s.EffectCount(), 0);
        }
        s.server.RunFor(between - frametime);
        s.server.engine().ClearMessages();
    }
    EXPECT_TRUE(s.server.engine().errors().empty()) << Errors();
}

INSTANTIATE_TEST_SUITE_P(Paces, NormalPace, ::testing::Values(1.0f, 0.5f, 0.25f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             return "every_" + std::to_string(static_cast<int>(info.param * 1000.0f)) + "_ms";
                         });

}  // namespace
