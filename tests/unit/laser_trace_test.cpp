/*
 * Runs TraceLaserLine against a scripted engine and checks both what it asks for and what it
 * returns. A test queues answers, each with a fraction, the entity hit and, where wanted, an
 * explicit end point. The passes use them up in order, and a pass that finds none left runs to the
 * end without a hit. Afterwards engine.traces tells where each pass started and ended and which
 * entity it skipped, so the answers have to be queued before the call and in pass order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "laser/laser_trace.h"
#include "fake_engine.h"

namespace {
using fake::TraceAnswer;

class LaserTraceTest : public FakeEngineTest {
protected:
    edict_t* player = engine.Player(1);
    // The line runs 3000, -4000 and 1000 units along the axes, about 5099 in all. The three
    // components differ in size and one in sign, so a swapped axis or a lost sign shows in the
    // results.
    const Vector start{100.0f, 200.0f, 50.0f};
    const Vector end{3100.0f, -3800.0f, 1050.0f};

    TraceResult Trace() {
        TraceResult tr{};
        TraceLaserLine(start, end, player, &tr);
        return tr;
    }

    // The unit vector from start to end, worked out here step by step in
    // single precision.
    Vector Direction() const {
        const float dx = end.x - start.x, dy = end.y - start.y, dz = end.z - start.z;
        const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Multiplies by the inverse instead of dividing: the nudge tests compare vectors exactly,
        // and x * (1 / length) can differ from x / length in the last bit.
        const float inverse = 1.0f / length;
        return Vector(dx * inverse, dy * inverse, dz * inverse);
    }
};

TEST_F(LaserTraceTest, NothingHitIsOnePassToTheEnd) {
    const TraceResult tr = Trace();

    ASSERT_EQ(engine.traces.size(), 1u);
    EXPECT_EQ(engine.traces[0].start, start);
    EXPECT_EQ(engine.traces[0].end, end);
    EXPECT_EQ(engine.traces[0].flags, 257);  // ignore monsters and glass
    EXPECT_EQ(engine.traces[0].skip, player);
    EXPECT_EQ(tr.vecEndPos, end);
    EXPECT_EQ(tr.pHit, nullptr);
}

enum class HitKind { MapBrush, StudioModel, World };

struct SeeThroughCase {
    // Becomes the suffix of the test's name, so it has to be unique within the table and made of
    // letters, digits and underscores.
    const char* name;
    HitKind kind;
    int rendermode;
    float renderamt;
    bool seeThrough;
};

class SeeThroughRules : public LaserTraceTest,
                        public ::testing::WithParamInterface<SeeThroughCase> {};

// One hit is scripted at the middle of the line. Whether a second pass follows tells how the
// entity was judged, and without one the result has to keep the hit and its point.
TEST_P(SeeThroughRules, DecideWhetherTheNextPassGoesThrough) {
    const SeeThroughCase& c = GetParam();
    edict_t* hit = nullptr;
    switch (c.kind) {
    case HitKind::MapBrush:
        hit = engine.Brush(40, c.rendermode, c.renderamt);
        break;
    case HitKind::StudioModel:
        hit = engine.Model(40, "models/crate.mdl", c.rendermode, c.renderamt);
        break;
    case HitKind::World:
        // The world gets the same render values that make a brush see-through, so only its being
        // the world can stop the laser.
        hit = engine.World();
        hit->v.rendermode = c.rendermode;
        hit->v.renderamt = c.renderamt;
        break;
    }
    // Half of the line from (100, 200, 50) to (3100, -3800, 1050) is (1600, -1800, 550).
    const Vector hitPoint = start + (end - start) * 0.5f;
    engine.answers.push_back({0.5f, hit});

    const TraceResult tr = Trace();

    if (c.seeThrough) {
        ASSERT_EQ(engine.traces.size(), 2u);
        EXPECT_EQ(engine.traces[1].skip, hit);  // the player only in pass one
        EXPECT_EQ(engine.traces[1].start, hitPoint);  // advanced enough: no nudge
        EXPECT_EQ(engine.traces[1].end, end);
        EXPECT_EQ(tr.vecEndPos, end);
        EXPECT_EQ(tr.pHit, nullptr);
    } else {
        ASSERT_EQ(engine.traces.size(), 1u);
        EXPECT_EQ(tr.vecEndPos, hitPoint);
        EXPECT_EQ(tr.pHit, hit);
    }
}

// TransTexture lets the laser through up to and including 250. The 250.5 row guards against a cut
// to int, which would turn it into 250 and pass it. TransAdd needs an amount above 0, TransAlpha
// passes even at 255, and Normal stops the laser at each amount tried. Studio models and the world
// stop it with values that a brush would pass.
INSTANTIATE_TEST_SUITE_P(
    LaserTrace, SeeThroughRules,
    ::testing::Values(
        SeeThroughCase{"TransTexture_0", HitKind::MapBrush, kRenderTransTexture, 0.0f, true},
        SeeThroughCase{"TransTexture_100", HitKind::MapBrush, kRenderTransTexture, 100.0f, true},
        SeeThroughCase{"TransTexture_250", HitKind::MapBrush, kRenderTransTexture, 250.0f, true},
        SeeThroughCase{"TransTexture_250_5", HitKind::MapBrush, kRenderTransTexture, 250.5f, false},
        SeeThroughCase{"TransTexture_251", HitKind::MapBrush, kRenderTransTexture, 251.0f, false},
        SeeThroughCase{"TransTexture_255", HitKind::MapBrush, kRenderTransTexture, 255.0f, false},
        SeeThroughCase{"TransAdd_0", HitKind::MapBrush, kRenderTransAdd, 0.0f, false},
        SeeThroughCase{"TransAdd_1", HitKind::MapBrush, kRenderTransAdd, 1.0f, true},
        SeeThroughCase{"TransAlpha_255", HitKind::MapBrush, kRenderTransAlpha, 255.0f, true},
        SeeThroughCase{"TransColor_0", HitKind::MapBrush, kRenderTransColor, 0.0f, false},
        SeeThroughCase{"Normal_255", HitKind::MapBrush, kRenderNormal, 255.0f, false},
        SeeThroughCase{"Normal_100", HitKind::MapBrush, kRenderNormal, 100.0f, false},
        SeeThroughCase{"Normal_0", HitKind::MapBrush, kRenderNormal, 0.0f, false},
        SeeThroughCase{"StudioModel_TransTexture_0", HitKind::StudioModel, kRenderTransTexture,
                       0.0f, false},
        SeeThroughCase{"StudioModel_TransAdd_100", HitKind::StudioModel, kRenderTransAdd, 100.0f,
                       false},
        SeeThroughCase{"World_TransTexture_0", HitKind::World, kRenderTransTexture, 0.0f, false},
        SeeThroughCase{"World_TransAdd_100", HitKind::World, kRenderTransAdd, 100.0f, false}),
    [](const ::testing::TestParamInfo<SeeThroughCase>& info) { return info.param.name; });

TEST_F(LaserTraceTest, PartialTraceWithoutHitEntityEndsThere) {
    // A quarter of the way with no entity: there is nothing whose render values could be read or
    // that the next pass could skip, so the laser ends at (850, -800, 300).
    engine.answers.push_back({0.25f, nullptr});

    const TraceResult tr = Trace();

    ASSERT_EQ(engine.traces.size(), 1u);
    EXPECT_EQ(tr.vecEndPos, start + (end - start) * 0.25f);
    EXPECT_EQ(tr.pHit, nullptr);
}

TEST_F(LaserTraceTest, EachPassSkipsOnlyTheEntityOfThePassBefore) {
    edict_t* first = engine.Brush(40, kRenderTransTexture, 100.0f);
    edict_t* second = engine.Brush(41, kRenderTransAdd, 50.0f);
    edict_t* wall = engine.Brush(42, kRenderNormal, 255.0f);
    engine.answers.push_back({0.2f, first});
    engine.answers.push_back({0.3f, second});
    engine.answers.push_back({0.4f, wall});

    const TraceResult tr = Trace();

    ASSERT_EQ(engine.traces.size(), 3u);
    EXPECT_EQ(engine.traces[0].skip, player);
    EXPECT_EQ(engine.traces[1].skip, first);
    EXPECT_EQ(engine.traces[2].skip, second);
    EXPECT_EQ(tr.pHit, wall);
    // Where the second window was hit, which is the start of the third pass. A fraction counts
    // from its own pass's start, not the whole line's: 0.2 of the line, then 0.3 of the remaining
    // 0.8 gives 0.44, and 0.4 of the remaining 0.56 ends at 0.664.
    const Vector secondStart = engine.traces[2].start;
    EXPECT_EQ(tr.vecEndPos, secondStart + (end - secondStart) * 0.4f);
}

TEST_F(LaserTraceTest, PassThatBarelyAdvancedIsNudgedFourUnitsAlongTheLine) {
    edict_t* window = engine.Brush(40, kRenderTransTexture, 0.0f);
    const Vector stopped(150.0f, 120.0f, 70.0f);
    // Just under the 0.001 limit. The explicit end point lies off the line, so the expected start
    // can come only from the reported point plus the nudge.
    engine.answers.push_back({0.0009f, window, true, stopped});

    Trace();

    ASSERT_EQ(engine.traces.size(), 2u);
    const Vector dir = Direction();
    // The direction is about (0.588, -0.784, 0.196), so the next pass starts near (152.35, 116.86,
    // 70.78).
    const Vector expected(stopped.x + dir.x * 4.0f, stopped.y + dir.y * 4.0f,
                          stopped.z + dir.z * 4.0f);
    EXPECT_EQ(engine.traces[1].start, expected);
}

TEST_F(LaserTraceTest, PassThatAdvancedAThousandthIsNotNudged) {
    edict_t* window = engine.Brush(40, kRenderTransTexture, 0.0f);
    const Vector stopped(150.0f, 120.0f, 70.0f);
    // The limit itself counts as having advanced, so the comparison has to be a strict "less than
    // 0.001".
    engine.answers.push_back({0.001f, window, true, stopped});

    Trace();

    ASSERT_EQ(engine.traces.size(), 2u);
    EXPECT_EQ(engine.traces[1].start, stopped);
}

TEST_F(LaserTraceTest, NudgeFollowsTheWholeLineNotTheLastPass) {
    // The engine may report an end point off the line; the nudge still goes
    // along the direction from the call's start to its end.
    edict_t* a = engine.Brush(40, kRenderTransTexture, 0.0f);
    edict_t* b = engine.Brush(41, kRenderTransTexture, 0.0f);
    const Vector offLine(900.0f, 900.0f, 900.0f);
    const Vector stuck(905.0f, 901.0f, 899.0f);
    // The second pass starts off the line. From there to the end the direction would give a nudge
    // of about 1.7 in x, while the whole line's gives about 2.35, so the two choices can't be
    // confused.
    engine.answers.push_back({0.5f, a, true, offLine});
    engine.answers.push_back({0.0f, b, true, stuck});

    Trace();

    ASSERT_EQ(engine.traces.size(), 3u);
    EXPECT_EQ(engine.traces[1].start, offLine);
    const Vector dir = Direction();
    EXPECT_EQ(engine.traces[2].start,
              Vector(stuck.x + dir.x * 4.0f, stuck.y + dir.y * 4.0f, stuck.z + dir.z * 4.0f));
}

TEST_F(LaserTraceTest, StartMayLiveInTheResult) {
    TraceResult tr{};
    tr.vecEndPos = start;
    // The start is the same field the trace writes its end point to. The first pass and the
    // direction have to come from the value it held before that write.
    TraceLaserLine(tr.vecEndPos, end, player, &tr);

    ASSERT_EQ(engine.traces.size(), 1u);
    EXPECT_EQ(engine.traces[0].start, start);
    EXPECT_EQ(tr.vecEndPos, end);
}

// A see-through brush at every pass that never lets the trace move on:
// without a cap this would never return.
struct StuckCase {
    const char* name;
    float fraction;
};

class StuckTrace : public LaserTraceTest, public ::testing::WithParamInterface<StuckCase> {};

TEST_P(StuckTrace, EndsAtThePassLimit) {
    edict_t* window = engine.Brush(40, kRenderTransAdd, 100.0f);
    engine.answerForever = true;
    // Each pass reports the line's start as its end point. At fraction 0.5 no nudge applies
    // either, so the next pass begins exactly where this one did.
    engine.foreverAnswer = {GetParam().fraction, window, true, start};

    const TraceResult tr = Trace();

    EXPECT_EQ(engine.traces.size(), static_cast<size_t>(kMaxTracePasses));
    // Running out of passes leaves the last answer in the result: the laser ends on the window.
    EXPECT_EQ(tr.pHit, window);
}

// NaN makes every ordered comparison false, so neither a test for having reached the end nor one
// for having barely advanced can be relied on to stop the loop.
INSTANTIATE_TEST_SUITE_P(
    LaserTrace, StuckTrace,
    ::testing::Values(StuckCase{"HalfwayButNeverMoves", 0.5f},
                      StuckCase{"NaNFraction", std::numeric_limits<float>::quiet_NaN()}),
    [](const ::testing::TestParamInfo<StuckCase>& info) { return info.param.name; });

TEST_F(LaserTraceTest, TraceNudgedAtEveryStepStillReachesTheEnd) {
    // A straight 8192-unit line along x, stuck at its start 2047 times: forced
    // 4-unit steps alone must get it to its end before the pass limit.
    edict_t* a = engine.Brush(40, kRenderTransTexture, 0.0f);
    edict_t* b = engine.Brush(41, kRenderTransTexture, 0.0f);
    // The two windows take turns because a pass skips the entity hit just before it and could not
    // hit the same one again. Fraction 0 leaves each pass at its own start, so only the nudge
    // moves the trace.
    for (int i = 0; i < 8192 / 4 - 1; ++i)
        engine.answers.push_back({0.0f, i % 2 ? b : a});

    TraceResult tr{};
    // Along one axis and with a power of two as length, the direction is exactly (1, 0, 0) and the
    // steps add up without rounding.
    const Vector from(0.0f, 0.0f, 0.0f), to(8192.0f, 0.0f, 0.0f);
    TraceLaserLine(from, to, player, &tr);

    // 2047 nudged passes reach 2047 * 4 = 8188, and the 2048th runs the last 4 units. A
    // kMaxTracePasses below 2048 would break this.
    EXPECT_EQ(engine.traces.size(), static_cast<size_t>(8192 / 4));
    EXPECT_EQ(engine.traces.back().start, Vector(8188.0f, 0.0f, 0.0f));
    EXPECT_EQ(tr.vecEndPos, to);
    EXPECT_EQ(tr.pHit, nullptr);
}

}  // namespace
