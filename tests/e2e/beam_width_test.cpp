// How wide a beam reaches the clients. The beam's scale is the weapon's
// width × emberline_beamsize; the network carries it as one byte, so a scale
// past 255 goes out as 255, the widest a client can draw, instead of
// wrapping to its low 8 bits (300 would arrive as 44, a thin beam). Nothing
// else of the scale changes, and the dot keeps its own size.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "client_delta.h"
#include "scenario_support.h"

namespace {

using e2e::kSurePoll;
using e2e::ScenarioServer;

// Weapon 5 with the given width, beam to the muzzle point.
std::string IniWithWidth(int width) {
    return "[cstrike]\n5_width=" + std::to_string(width) +
           "\n5_rgb=255:0:0\n5_offset_right=10\n5_offset_up=4\n5_flipflag=1\n";
}

// Two counter-terrorists with weapon 5: Bob is sent Alice's beam.
class BeamWidth : public ::testing::Test {
protected:
    void Start(int width, const std::string& beamSize) {
        s.reset();  // one server at a time
        s.reset(new ScenarioServer("cstrike", IniWithWidth(width)));
        s->server.Command("emberline_beamsize " + beamSize);
        s->MapLoads();
        s->JoinsWithLaser(1, {"Alice", "gign"});
        s->JoinsWithLaser(2, {"Bob", "gign"});
        s->server.RunFor(kSurePoll);
    }
    edict_t* AlicesBeam() { return s->LaserOf(1).beam; }
    // The scale Bob's client decodes from his update.
    float BobReceives(const edict_t* beam) {
        const host::PackedEntity* packed = s->PackedFor(2, beam);
        EXPECT_TRUE(packed && packed->sent());
        return packed ? host::ReceivedScale(packed->state) : -1.0f;
    }

    std::unique_ptr<ScenarioServer> s;
};

struct WidthCase {
    const char* name;
    int width;
    const char* beamSize;
    float scale;  // the beam's scale on the server
};

const WidthCase kWidthCases[] = {
    {"a sample width at the default size", 14, "1", 14.0f},
    {"a fraction below the limit is kept", 31, "0.5", 15.5f},
    {"width 255 is the widest the byte holds", 255, "1", 255.0f},
    {"width 300 goes out as 255, not as 44", 300, "1", 255.0f},
    {"beamsize 26 takes width 10 to 260", 10, "26", 255.0f},
    {"a fraction just past the limit", 51, "5.1", 255.0f},
    {"a huge beamsize", 14, "1e9", 255.0f},
    {"a width past 255 that the size brings back below", 2000, "0.1", 200.0f},
};

TEST_F(BeamWidth, AScalePast255IsSentAs255) {
    for (const WidthCase& c : kWidthCases) {
        SCOPED_TRACE(c.name);
        Start(c.width, c.beamSize);
        const edict_t* beam = AlicesBeam();
        ASSERT_NE(beam, nullptr);
        EXPECT_FLOAT_EQ(beam->v.scale, c.scale);
        EXPECT_FLOAT_EQ(BobReceives(beam), std::trunc(c.scale));
        // The dot's size is its own: width / 10 × emberline_dotsize 0.5.
        const edict_t* dot = s->LaserOf(1).dot;
        ASSERT_NE(dot, nullptr);
        EXPECT_FLOAT_EQ(dot->v.scale, static_cast<float>(c.width / 10.0 * 0.5));
    }
}

TEST_F(BeamWidth, TheLimitFollowsTheAdminsBeamSize) {
    Start(14, "1");
    edict_t* beam = AlicesBeam();
    ASSERT_NE(beam, nullptr);
    EXPECT_FLOAT_EQ(BobReceives(beam), 14.0f);

    s->server.Command("emberline_beamsize 100");
    s->server.RunFor(kSurePoll);
    EXPECT_FLOAT_EQ(beam->v.scale, 255.0f);
    EXPECT_FLOAT_EQ(BobReceives(beam), 255.0f);

    s->server.Command("emberline_beamsize 1.5");
    s->server.RunFor(kSurePoll);
    EXPECT_FLOAT_EQ(beam->v.scale, 21.0f);
    EXPECT_FLOAT_EQ(BobReceives(beam), 21.0f);
}

}  // namespace
