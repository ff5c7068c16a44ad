// Moves a viewer cannot see are not sent: with emberline_move_threshold
// set, a laser that moved by less than that angle, seen from the viewer's
// eye, is packed where this viewer last received it; a visible move is sent
// at once and exactly, and anything that may have left the client with
// another picture starts afresh with the exact position.
//
// Alice (1) watches her teammate Bob (2), who aims along +x at the far wall
// 1000 units away: a turn of Bob's by 0.02 degrees moves his dot about 0.35
// units, which Alice sees as about 0.02 degrees.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <string>

#include "client_delta.h"
#include "scenario_support.h"

namespace {

using e2e::kLaserWeapon;
using e2e::kPlainWeapon;
using e2e::kSurePoll;
using e2e::ScenarioServer;

constexpr int kAlice = 1;
constexpr int kBob = 2;
constexpr int kCarol = 3;

class UnseenMoves : public ::testing::Test {
protected:
    ScenarioServer s{"cstrike"};

    void SetUp() override {
        s.MapLoads();
        s.JoinsWithLaser(kAlice, {"Alice", "gign"});
        s.JoinsWithLaser(kBob, {"Bob", "sas"});
        Threshold("0.05");
    }

    void Threshold(const char* degrees) {
        s.server.SetCvar("emberline_move_threshold", degrees);
        s.server.RunFor(kSurePoll);
    }

    void Turns(int player, float degrees) {
        host::Player p = s.server.Player(player);
        p.SetViewAngles(p.vars().v_angle + Vector(0.0f, degrees, 0.0f));
    }
    void Steps(int player, const Vector& by) {
        host::Player p = s.server.Player(player);
        p.SetOrigin(p.vars().origin + by);
    }

    // What `viewer` received of `e` in the last update; a failure when it
    // was not sent.
    const entity_state_t& Received(int viewer, const edict_t* e) {
        static entity_state_t none{};
        const host::PackedEntity* p = e != nullptr ? s.PackedFor(viewer, e) : nullptr;
        EXPECT_TRUE(p != nullptr && p->result == 1) << "viewer " << viewer << " was not sent the entity";
        return p != nullptr ? p->state : none;
    }
    Vector DotSeenBy(int viewer, int owner) { return Received(viewer, s.LaserOf(owner).dot).origin; }
    Vector ExactDot(int owner) { return s.LaserOf(owner).dot->v.origin; }

    // Bob's dot moved unseen: Alice still has where it was.
    Vector BobTurnsUnseen() {
        s.server.RunFrame();
        const Vector before = DotSeenBy(kAlice, kBob);
        Turns(kBob, 0.02f);
        s.server.RunFrame();
        EXPECT_EQ(DotSeenBy(kAlice, kBob), before);
        EXPECT_NE(ExactDot(kBob), before);
        return before;
    }
};

struct TurnCase {
    const char* threshold;
    float turn;  // degrees of Bob's
    bool held;
};

TEST_F(UnseenMoves, ATurnSmallerThanTheThresholdIsHeldAndALargerOneSentExactly) {
    const TurnCase cases[] = {
        {"0", 0.001f, false},  // 0: every move is sent
        {"0.05", 0.02f, true}, {"0.05", 0.1f, false}, {"0.05", -0.03f, true},
        {"1", 0.5f, true},     {"1", 2.0f, false},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(std::string("threshold ") + c.threshold + ", turn " + std::to_string(c.turn));
        Threshold("0");
        Threshold(c.threshold);
        const Vector before = DotSeenBy(kAlice, kBob);
        EXPECT_EQ(before, ExactDot(kBob)) << "a new threshold starts from what is exact";
        Turns(kBob, c.turn);
        s.server.RunFrame();
        EXPECT_NE(ExactDot(kBob), before);
        EXPECT_EQ(DotSeenBy(kAlice, kBob), c.held ? before : ExactDot(kBob));
    }
}

TEST_F(UnseenMoves, SmallTurnsAreHeldUntilTogetherTheyAreVisibleThenSentExactly) {
    s.server.RunFrame();
    const Vector first = DotSeenBy(kAlice, kBob);
    for (int turn = 1; turn <= 2; ++turn) {
        Turns(kBob, 0.02f);
        s.server.RunFrame();
        EXPECT_EQ(DotSeenBy(kAlice, kBob), first) << "after turn " << turn;
    }
    Turns(kBob, 0.02f);
    s.server.RunFrame();
    const Vector third = ExactDot(kBob);
    EXPECT_EQ(DotSeenBy(kAlice, kBob), third);
    // The next small turn is judged against what was sent last.
    Turns(kBob, 0.02f);
    s.server.RunFrame();
    EXPECT_EQ(DotSeenBy(kAlice, kBob), third);
}

TEST_F(UnseenMoves, ABeamIsHeldOnlyWhileBothItsEndsMoveUnseen) {
    s.server.RunFrame();
    const Vector firstDot = DotSeenBy(kAlice, kBob);
    const entity_state_t first = Received(kAlice, s.LaserOf(kBob).beam);

    // A twentieth of a unit: nothing Alice could see, at either end.
    Steps(kBob, Vector(0.0f, 0.05f, 0.0f));
    s.server.RunFrame();
    const entity_state_t held = Received(kAlice, s.LaserOf(kBob).beam);
    EXPECT_EQ(Vector(held.origin), Vector(first.origin));
    EXPECT_EQ(Vector(held.angles), Vector(first.angles));
    EXPECT_EQ(Vector(held.mins), Vector(first.mins));
    EXPECT_EQ(Vector(held.maxs), Vector(first.maxs));

    // Half a unit more: still unseen on the wall 1000 units away, but the
    // gun end, 90 units from Alice, moves visibly. The beam is sent whole;
    // the dot stays.
    Steps(kBob, Vector(0.0f, 0.5f, 0.0f));
    s.server.RunFrame();
    const edict_t* beam = s.LaserOf(kBob).beam;
    const entity_state_t sent = Received(kAlice, beam);
    EXPECT_EQ(Vector(sent.origin), Vector(beam->v.origin));
    EXPECT_EQ(Vector(sent.angles), Vector(beam->v.angles));
    EXPECT_EQ(Vector(sent.mins), Vector(beam->v.mins));
    EXPECT_EQ(Vector(sent.maxs), Vector(beam->v.maxs));
    EXPECT_EQ(DotSeenBy(kAlice, kBob), firstDot);
}

// The engine sends a beam's points in whole eighths of a unit, and every
// coordinate that changed at all: one that moved less than that arrives as
// it was, and is not sent again. A turn of a tenth of a degree moves Bob's
// beam visibly on the wall and its gun end a few hundredths of a unit.
TEST_F(UnseenMoves, ABeamSentWholeLeavesOutTheCoordinatesThatArriveAsTheyWere) {
    s.server.RunFrame();
    const edict_t* beam = s.LaserOf(kBob).beam;
    const entity_state_t before = Received(kAlice, beam);
    Turns(kBob, 0.1f);
    s.server.RunFrame();
    const entity_state_t after = Received(kAlice, beam);

    const auto eighth = [](float coordinate) { return static_cast<int>(coordinate * 8.0f); };
    bool keptOne = false;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("coordinate " + std::to_string(i));
        // The end on the wall is sent exactly.
        EXPECT_EQ(after.origin[i], beam->v.origin[i]);
        // The gun end as Alice gets it: where it is, to the eighth.
        EXPECT_EQ(eighth(after.angles[i]), eighth(beam->v.angles[i]));
        if (eighth(before.angles[i]) == eighth(beam->v.angles[i])) {
            EXPECT_EQ(after.angles[i], before.angles[i]) << "an unchanged eighth is sent again";
            keptOne = keptOne || before.angles[i] != beam->v.angles[i];
        } else {
            EXPECT_EQ(after.angles[i], beam->v.angles[i]);
        }
    }
    ASSERT_TRUE(keptOne) << "the turn moved no coordinate of the gun end within its eighth";
    EXPECT_NE(Vector(after.origin), Vector(before.origin));

    // What the engine writes of the beam for Alice: its end on the wall,
    // and of the gun end (in `angles`) only the coordinates whose eighth
    // changed.
    const host::DeltaDescription& d = host::kCustomDelta;
    const uint64_t mask = host::DeltaSendMask(d, before, after, kAlice);
    for (int i = 0; i < 3; ++i) {
        const std::string at = "[" + std::to_string(i) + "]";
        EXPECT_EQ((mask >> host::FieldIndex(d, ("angles" + at).c_str())) & 1,
                  eighth(before.angles[i]) != eighth(beam->v.angles[i]) ? 1u : 0u)
            << "angles" << at;
    }
}

TEST_F(UnseenMoves, TheViewersOwnDotIsJudgedWhereTheReaimPutsIt) {
    s.server.RunFrame();
    const Vector first = DotSeenBy(kAlice, kAlice);
    Turns(kAlice, 0.02f);
    s.server.RunFrame();
    EXPECT_EQ(DotSeenBy(kAlice, kAlice), first);

    Turns(kAlice, 0.1f);
    s.server.RunFrame();
    // Exactly where her view from the eye meets the wall.
    const Vector eye = s.server.Player(kAlice).Eye();
    const Vector seen = DotSeenBy(kAlice, kAlice);
    const float yaw = s.server.Player(kAlice).vars().v_angle.y * 3.14159265f / 180.0f;
    EXPECT_TRUE(e2e::Near(seen, Vector(e2e::kWallX, eye.y + (e2e::kWallX - eye.x) * std::tan(yaw), eye.z), 0.01f));
    EXPECT_NE(seen, first);
}

TEST_F(UnseenMoves, AViewerWhoJoinsGetsTheExactPositionWhileAnotherIsStillHeld) {
    const Vector held = BobTurnsUnseen();
    s.JoinsWithLaser(kCarol, {"Carol", "gsg9"});
    s.server.RunFrame();
    EXPECT_EQ(DotSeenBy(kCarol, kBob), ExactDot(kBob));
    EXPECT_EQ(DotSeenBy(kAlice, kBob), held);
}

// Off and on again before Bob's next frame: his laser never went, so it is
// the same entity, and what Alice holds of it stays held.
TEST_F(UnseenMoves, ALaserTurnedOffAndOnBeforeItsOwnersNextFrameStaysAsItWas) {
    const Vector held = BobTurnsUnseen();
    const edict_t* dot = s.LaserOf(kBob).dot;
    s.server.Command("emberline_player Bob laser off");
    s.server.Command("emberline_player Bob laser on");
    s.server.RunFrame();
    EXPECT_EQ(s.LaserOf(kBob).dot, dot);
    EXPECT_TRUE(e2e::IsLive(dot));
    EXPECT_EQ(DotSeenBy(kAlice, kBob), held);
}

struct FreshStart {
    const char* what;
    std::function<void(ScenarioServer&)> happens;
};

class StartsAfresh : public UnseenMoves, public ::testing::WithParamInterface<FreshStart> {};

void PrintTo(const FreshStart& c, std::ostream* out) {
    *out << c.what;
}

TEST_P(StartsAfresh, WithTheExactPosition) {
    BobTurnsUnseen();
    GetParam().happens(s);
    s.server.RunFrame();
    EXPECT_EQ(DotSeenBy(kAlice, kBob), ExactDot(kBob));
    EXPECT_TRUE(s.server.engine().errors().empty()) << s.server.engine().errors().front();
}

INSTANTIATE_TEST_SUITE_P(
    When, StartsAfresh,
    ::testing::Values(
        FreshStart{"the viewer hides lasers by chat and shows them again",
                   [](ScenarioServer& s) {
                       s.server.Player(kAlice).Says("hidebeam");
                       s.server.RunFrame();
                       EXPECT_FALSE(s.server.Player(kAlice).Sees(s.LaserOf(kBob).dot));
                       s.server.Player(kAlice).Says("showbeam");
                   }},
        FreshStart{"the game leaves the laser out of one update",
                   [](ScenarioServer& s) {
                       const int dot = s.server.IndexOf(s.LaserOf(kBob).dot);
                       s.server.game().HideEntity(dot, kAlice);
                       s.server.RunFrame();
                       s.server.game().ShowEntity(dot, kAlice);
                   }},
        FreshStart{"the viewer dies and respawns",
                   [](ScenarioServer& s) {
                       s.server.Player(kAlice).Dies();
                       s.server.RunFrame();
                       s.server.Player(kAlice).Respawns();
                   }},
        FreshStart{"the owner's laser is made anew in the same edict",
                   [](ScenarioServer& s) {
                       s.server.engine().edicts().set_reuse_delay(0.0f);
                       const int number = s.server.IndexOf(s.LaserOf(kBob).dot);
                       s.server.Player(kBob).SwitchesTo(kPlainWeapon);
                       s.server.RunFrame();
                       s.server.Player(kBob).SwitchesTo(kLaserWeapon);
                       s.server.RunFrame();
                       EXPECT_EQ(s.server.IndexOf(s.LaserOf(kBob).dot), number);
                   }},
        FreshStart{"the viewer reconnects",
                   [](ScenarioServer& s) {
                       s.server.Leave(kAlice);
                       s.JoinsWithLaser(kAlice, {"Alice", "gign"});
                   }},
        FreshStart{"the map changes",
                   [](ScenarioServer& s) {
                       const Vector angles = s.server.Player(kBob).vars().v_angle;
                       s.MapLoads(e2e::RangeMap("de_aztec"));
                       s.Ready(s.server.Player(kAlice), kLaserWeapon);
                       s.Ready(s.server.Player(kBob), kLaserWeapon);
                       s.server.Player(kBob).SetViewAngles(angles);
                   }},
        FreshStart{"the viewer is not sent an update for most of a second",
                   [](ScenarioServer& s) {
                       s.server.set_pack_interval(1 << 30);
                       s.server.RunFor(0.6f);
                       s.server.set_pack_interval(1);
                   }},
        FreshStart{"the reach cuts the laser off the viewer and lets it back",
                   [](ScenarioServer& s) {
                       s.server.Command("emberline_maxdistance 50");
                       s.server.RunFor(kSurePoll);
                       EXPECT_FALSE(s.server.Player(kAlice).Sees(s.LaserOf(kBob).dot));
                       s.server.Command("emberline_maxdistance 0");
                       s.server.RunFor(kSurePoll);
                   }},
        FreshStart{"an admin turns the owner's laser off and on",
                   [](ScenarioServer& s) {
                       s.server.Command("emberline_player Bob laser off");
                       s.server.RunFrame();
                       EXPECT_EQ(s.LaserOf(kBob).dot, nullptr);
                       s.server.Command("emberline_player Bob laser on");
                   }},
        FreshStart{"an admin hides lasers from the viewer and shows them again",
                   [](ScenarioServer& s) {
                       s.server.Command("emberline_player Alice view hide");
                       s.server.RunFrame();
                       EXPECT_FALSE(s.server.Player(kAlice).Sees(s.LaserOf(kBob).dot));
                       s.server.Command("emberline_player Alice view show");
                   }},
        FreshStart{"the threshold changes",
                   [](ScenarioServer& s) {
                       s.server.SetCvar("emberline_move_threshold", "0.06");
                       s.server.RunFor(kSurePoll);
                   }}),
    [](const ::testing::TestParamInfo<FreshStart>& info) {
        std::string name;
        bool upper = true;
        for (const char* c = info.param.what; *c != '\0'; ++c) {
            if (!std::isalnum(static_cast<unsigned char>(*c))) {
                upper = true;
                continue;
            }
            name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
            upper = false;
        }
        return name;
    });

// Carol stands a tenth of a unit beside Bob and aims as he does; Bob's laser
// goes, and Carol's new one takes its edicts: for Alice that is another
// laser, not Bob's dot moved a little.
TEST_F(UnseenMoves, AnEntityNumberReusedByAnotherLaserStartsAfresh) {
    s.server.engine().edicts().set_reuse_delay(0.0f);
    s.server.RunFrame();
    // Found before Carol stands beside Bob, where the two would look alike.
    const edict_t* bobsDot = s.LaserOf(kBob).dot;
    const int number = s.server.IndexOf(bobsDot);
    s.JoinsWithLaser(kCarol, {"Carol", "gsg9"}, kPlainWeapon);
    host::Player carol = s.server.Player(kCarol);
    carol.SetOrigin(s.server.Player(kBob).vars().origin + Vector(0.0f, 0.1f, 0.0f));
    s.server.RunFrame();
    const Vector bobs = Received(kAlice, bobsDot).origin;

    s.server.Player(kBob).SwitchesTo(kPlainWeapon);
    s.server.RunFrame();
    carol.SwitchesTo(kLaserWeapon);
    s.server.RunFrame();
    const edict_t* reused = s.server.Entity(number);
    ASSERT_TRUE(e2e::IsLive(reused)) << "Carol's laser took another edict";
    EXPECT_NE(Vector(reused->v.origin), bobs);
    EXPECT_EQ(Vector(Received(kAlice, reused).origin), Vector(reused->v.origin));
}

}  // namespace
