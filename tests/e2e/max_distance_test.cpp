// emberline_maxdistance: a viewer whose eye is farther than the reach from
// every point of another player's laser, its beam from the wall back to the
// gun and its dot on the wall, is sent neither the beam nor the dot. Alice
// stands in her lane and aims at the far wall; Bob, her teammate, is put
// around her laser.
#include <gtest/gtest.h>

#include "scenario_support.h"

namespace {

using e2e::kPlainWeapon;
using e2e::kSurePoll;
using e2e::Laser;
using e2e::ScenarioServer;

enum class Near { kMiddle, kDot, kMuzzle };

struct ReachCase {
    const char* what;
    const char* reach;  // the cvar's value
    Near from;          // the point of Alice's laser Bob is placed by
    Vector offset;      // Bob's eye, from that point
    bool bobDead;
    bool beamOff;       // emberline_beam 0: Alice's laser is her dot alone
    bool sent;
};

TEST(MaxDistance, AViewerBeyondTheReachOfEveryPointOfALaserIsSentNoneOfIt) {
    const ReachCase cases[] = {
        {"beside the beam, just inside", "500", Near::kMiddle, Vector(0, 499, 0), false, false, true},
        {"beside the beam, just outside", "500", Near::kMiddle, Vector(0, 501, 0), false, false, false},
        {"the beam passes near, both ends far", "200", Near::kMiddle, Vector(0, 0, 150), false, false, true},
        {"above the beam, the eye just outside, the feet within", "200", Near::kMiddle, Vector(0, 0, 201), false,
         false, false},
        {"beside the dot, just inside", "200", Near::kDot, Vector(0, 199, 0), false, false, true},
        {"beside the dot, just outside", "200", Near::kDot, Vector(0, 201, 0), false, false, false},
        {"behind the wall, past the dot, just inside", "200", Near::kDot, Vector(199, 0, 0), false, false, true},
        {"behind the wall, past the dot, just outside", "200", Near::kDot, Vector(201, 0, 0), false, false, false},
        {"behind the gun, just inside", "200", Near::kMuzzle, Vector(-199, 0, 0), false, false, true},
        {"behind the gun, just outside", "200", Near::kMuzzle, Vector(-201, 0, 0), false, false, false},
        {"behind the gun of a laser without a beam", "200", Near::kMuzzle, Vector(-199, 0, 0), false, true, false},
        {"beside a dot without a beam", "200", Near::kDot, Vector(0, 199, 0), false, true, true},
        {"0 is no limit", "0", Near::kMiddle, Vector(0, 20000, 0), false, false, true},
        {"a negative reach is no limit", "-100", Near::kMiddle, Vector(0, 20000, 0), false, false, true},
        {"a dead viewer gets what the game packs", "200", Near::kMiddle, Vector(0, 20000, 0), true, false, true},
    };
    ScenarioServer s("cstrike");
    s.MapLoads();
    s.JoinsWithLaser(1, {"Alice", "gign"});
    host::Player bob = s.JoinsWithLaser(2, {"Bob", "sas"}, kPlainWeapon);
    s.server.RunFrame();
    const Laser alice = s.LaserOf(1);
    ASSERT_TRUE(alice.beam && alice.dot);
    const Vector dot = s.WallHitOf(1), muzzle = s.MuzzleOf(1);
    const Vector middle = (dot + muzzle) * 0.5f;

    for (const ReachCase& c : cases) {
        SCOPED_TRACE(c.what);
        s.server.Command(std::string("emberline_maxdistance ") + c.reach);
        s.server.Command(c.beamOff ? "emberline_beam 0" : "emberline_beam 1");
        const Vector from = c.from == Near::kMiddle ? middle : c.from == Near::kDot ? dot : muzzle;
        bob.SetOrigin(from + c.offset - bob.vars().view_ofs);
        bob.SetViewAngles(Vector(0.0f, 90.0f, 0.0f));  // across the range, at no laser
        if (c.bobDead)
            bob.Dies();
        else
            bob.Respawns();
        s.server.RunFor(kSurePoll);
        const Laser now = s.LaserOf(1);
        ASSERT_EQ(now.dot, alice.dot);
        ASSERT_TRUE(e2e::Near(now.dot->v.origin, dot)) << "Alice's laser stays where it was";
        ASSERT_EQ(now.beam != nullptr, !c.beamOff);
        if (now.beam != nullptr) {
            EXPECT_EQ(bob.Sees(now.beam), c.sent);
        }
        EXPECT_EQ(bob.Sees(now.dot), c.sent);
    }
}

// A player's own laser is never too far for him: his dot is where he aims,
// however far, and at this reach his own gun is beyond it too.
TEST(MaxDistance, APlayersOwnLaserIsNeverCutByTheReach) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    host::Player alice = s.JoinsWithLaser(1, {"Alice", "gign"});
    s.server.Command("emberline_show_own_beam 1");
    s.server.Command("emberline_maxdistance 5");
    s.server.RunFor(kSurePoll);
    const Laser laser = s.LaserOf(1);
    ASSERT_TRUE(laser.beam && laser.dot);
    ASSERT_GT((s.MuzzleOf(1) - alice.Eye()).Length(), 5.0f);
    EXPECT_TRUE(alice.Sees(laser.beam));
    EXPECT_TRUE(alice.Sees(laser.dot));
}

}  // namespace
