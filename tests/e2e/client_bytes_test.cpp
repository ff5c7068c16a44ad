// What the lasers cost each client on the wire, as the engine's delta
// encoding writes the updates: nothing for a laser that stands still, the
// moved fields for one that moves, a header for one that leaves the view and
// everything again when it comes back.
#include <gtest/gtest.h>

#include "scenario_support.h"

namespace {

using e2e::ScenarioServer;

// Alice (1) watches her teammate Bob (2), both holding the laser weapon.
struct TwoTeammates {
    ScenarioServer s{"cstrike"};
    host::Player alice = (s.MapLoads(), s.JoinsWithLaser(1, {"Alice", "gign"}));
    host::Player bob = s.JoinsWithLaser(2, {"Bob", "sas"});

    TwoTeammates() { s.server.RunFor(e2e::kSurePoll); }
    const host::UpdateBits& AliceGets() { return s.server.client_bytes(1); }
};

TEST(ClientBytes, AStillLaserCostsNothingOnceTheClientHasIt) {
    TwoTeammates t;
    ASSERT_TRUE(t.alice.Sees(t.s.LaserOf(2).dot));
    t.s.server.RunFrame();
    EXPECT_EQ(t.AliceGets().lasers, 0);
    EXPECT_GT(t.s.server.client_delta(1).total().lasers, 0) << "the first update carried the lasers";
}

TEST(ClientBytes, ATurningPlayersLaserIsChargedToTheLasers) {
    TwoTeammates t;
    t.s.server.RunFrame();
    const int still = t.AliceGets().others;
    t.bob.SetViewAngles(Vector(0.0f, 0.9f, 0.0f));  // 90 degrees a second at 100 frames a second
    t.s.server.RunFrame();
    const host::UpdateBits& turned = t.AliceGets();
    // Bob's beam moves both its ends and his dot its origin: at least three
    // entity headers' worth, and more than the headers alone.
    EXPECT_GT(turned.lasers, 2 * (1 + 7 + 1) + 2 * (3 + 8));
    EXPECT_GT(turned.others, still) << "Bob's own entity turned too";
    // Once Bob stops, his laser costs nothing again.
    t.s.server.RunFrame();
    EXPECT_EQ(t.AliceGets().lasers, 0);
}

TEST(ClientBytes, AHiddenLaserCostsItsRemovalOnceAndComesBackWhole) {
    TwoTeammates t;
    t.bob.SetViewAngles(Vector(0.0f, 0.9f, 0.0f));
    t.s.server.RunFrame();
    const int moved = t.AliceGets().lasers;

    t.alice.Says("hidebeam");
    t.s.server.RunFrame();
    const int removed = t.AliceGets().lasers;
    EXPECT_GT(removed, 0);
    EXPECT_LT(removed, moved) << "a removal is a header, no fields";
    t.s.server.RunFrame();
    EXPECT_EQ(t.AliceGets().lasers, 0) << "gone lasers cost nothing more";

    t.alice.Says("showbeam");
    t.s.server.RunFrame();
    EXPECT_GT(t.AliceGets().lasers, moved) << "sent whole against the baseline";
}

TEST(ClientBytes, AClientIsSentEverythingAfreshAfterAMapChange) {
    TwoTeammates t;
    t.s.server.RunFrame();
    const int deltaFraming = t.AliceGets().framing;
    t.s.MapLoads(e2e::RangeMap("de_aztec"));
    t.s.server.RunFrame();
    EXPECT_LT(t.AliceGets().framing, deltaFraming) << "a full update has no delta sequence";
    EXPECT_EQ(t.s.server.client_delta(1).updates(), 1);
}

TEST(ClientBytes, TheGamePacksEachLaserOnceForEachViewer) {
    TwoTeammates t;
    t.s.server.SetCvar("emberline_show_own_beam", "1");  // nothing held back
    t.s.server.RunFor(e2e::kSurePoll);
    t.s.server.game().ResetPackCalls();
    t.s.server.RunFrame();
    // Two viewers, each offered both players' beams and dots.
    EXPECT_EQ(t.s.server.game().pack_calls(true), 2u * 4u);
    EXPECT_EQ(t.s.server.game().pack_calls(false), 2u * 2u) << "and the two players";
}

}  // namespace
