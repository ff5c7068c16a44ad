// The host's traces and point contents: what the plug-in's aim logic is
// tested against, so a wrong fraction or hit entity here would mislead every
// laser test.
#include <gtest/gtest.h>

#include "host_consts.h"
#include "server.h"

namespace {

using host::MapLayout;
using host::Server;

// A wall at x 100..110 and a see-through window at x 50..52, both spanning
// y and z -100..100; a player box at x 20 when placed.
class HostTrace : public ::testing::Test {
protected:
    // The wall belongs to the world, so a hit on it names entity 0, while the window is a
    // func_wall entity of its own. at(0) throws if the map made none, so no test goes on with a
    // null window.
    void SetUp() override {
        server.LoadMap(MapLayout("trace").Wall({100, -100, -100}, {110, 100, 100})
                           .Window({50, -100, -100}, {52, 100, 100}, kRenderTransTexture, 100));
        window = server.EntitiesOfClass("func_wall").at(0);
    }
    // The default flags ask to ignore glass, yet the window still stops such a trace: the flag
    // counts only after set_honour_ignore_glass(true).
    TraceResult Trace(Vector a, Vector b, int noMonsters = ignore_monsters | ignore_glass, edict_t* skip = nullptr) {
        TraceResult tr;
        server.engine().table().pfnTraceLine(a, b, noMonsters, skip, &tr);
        return tr;
    }
    Server server;
    edict_t* window = nullptr;
};

// The segment is 200 long and the window's near face lies at 50, so the fraction is 50 / 200 =
// 0.25. The star at the start of the model name marks a brush model inside the map.
TEST_F(HostTrace, FirstBoxAlongTheSegmentIsHit) {
    TraceResult tr = Trace({0, 0, 0}, {200, 0, 0});
    EXPECT_FLOAT_EQ(tr.flFraction, 0.25f);
    EXPECT_EQ(tr.vecEndPos, Vector(50, 0, 0));
    EXPECT_EQ(tr.pHit, window);
    EXPECT_EQ(server.SafeString(tr.pHit->v.model)[0], '*');
}

// With the window skipped, the next face is the wall's at 100: 100 / 200 = 0.5.
TEST_F(HostTrace, SkippedBrushEntityIsPassedThroughToTheWorld) {
    TraceResult tr = Trace({0, 0, 0}, {200, 0, 0}, ignore_monsters, window);
    EXPECT_FLOAT_EQ(tr.flFraction, 0.5f);
    EXPECT_EQ(tr.vecEndPos, Vector(100, 0, 0));
    EXPECT_EQ(tr.pHit, server.Entity(0));
}

struct Segment {
    const char* what;
    Vector start, end;
    float fraction;
    bool startSolid;
};

class HostTraceEdges : public HostTrace, public ::testing::WithParamInterface<Segment> {};

// The window is skipped in each case, so the fractions are measured against the wall alone.
TEST_P(HostTraceEdges, Fraction) {
    const Segment& s = GetParam();
    TraceResult tr = Trace(s.start, s.end, ignore_monsters, window);
    EXPECT_FLOAT_EQ(tr.flFraction, s.fraction) << s.what;
    EXPECT_EQ(tr.fStartSolid != 0, s.startSolid) << s.what;
    if (s.fraction == 1.0f) {
        EXPECT_EQ(tr.vecEndPos, s.end) << s.what;
        EXPECT_EQ(tr.pHit, server.Entity(0)) << s.what;  // a miss names the world
    }
}

// Touching a face is no hit unless the segment goes on inward: ending at x 100 gives 1, while
// starting there and going in gives 0 without counting as a solid start. Only a start strictly
// inside, such as x 105, sets that flag. From behind, the far face at 110 is met after 190 of 300
// units.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostTraceEdges,
    ::testing::Values(Segment{"misses above", {0, 0, 150}, {200, 0, 150}, 1.0f, false},
                      Segment{"stops short", {0, 0, 0}, {99, 0, 0}, 1.0f, false},
                      Segment{"ends exactly on the face", {0, 0, 0}, {100, 0, 0}, 1.0f, false},
                      Segment{"starts on the face going in", {100, 0, 0}, {200, 0, 0}, 0.0f, false},
                      Segment{"starts on the face going away", {100, 0, 0}, {0, 0, 0}, 1.0f, false},
                      Segment{"slides along the top face", {0, 0, 100}, {200, 0, 100}, 1.0f, false},
                      Segment{"starts inside", {105, 0, 0}, {0, 0, 0}, 0.0f, true},
                      Segment{"hits from behind", {300, 0, 0}, {0, 0, 0}, 190.0f / 300.0f, false}));

// The player's box begins at x 4, so the trace meets it after 4 of 200 units. A trace can skip
// only one entity: the first three skip the window, and the last skips the player and therefore
// stops at the window.
TEST_F(HostTrace, MonstersAreSeenOnlyWithoutIgnoreMonsters) {
    server.Join(1, {"Alice", "gign", 1});
    server.Player(1).SetOrigin({20, 0, 0});  // box x 4..36
    EXPECT_EQ(Trace({0, 0, 0}, {200, 0, 0}, ignore_monsters, window).pHit, server.Entity(0));
    TraceResult tr = Trace({0, 0, 0}, {200, 0, 0}, dont_ignore_monsters, window);
    EXPECT_EQ(tr.pHit, server.Entity(1));
    EXPECT_FLOAT_EQ(tr.flFraction, 4.0f / 200.0f);
    // Skipping the player itself (a trace from its own eye) passes it.
    EXPECT_EQ(Trace({20, 0, 0}, {200, 0, 0}, dont_ignore_monsters, server.Entity(1)).pHit, window);
}

// x 105 lies between the wall's faces at 100 and 110. x 51 lies inside the window as well, but
// that is an entity and not part of the world.
TEST_F(HostTrace, PointContentsIsSolidOnlyStrictlyInsideWorldBrushes) {
    auto contents = [&](Vector p) { return server.engine().table().pfnPointContents(p); };
    EXPECT_EQ(contents({105, 0, 0}), CONTENTS_SOLID);
    EXPECT_EQ(contents({100, 0, 0}), CONTENTS_EMPTY);  // on the face
    EXPECT_EQ(contents({51, 0, 0}), CONTENTS_EMPTY);   // brush entities do not count
    EXPECT_EQ(contents({0, 0, 0}), CONTENTS_EMPTY);
}

// Two answers that code using a trace has to survive: a hit without an entity, and a hit that
// makes no progress.
TEST_F(HostTrace, ProbesForOddEngineAnswers) {
    server.world().set_null_hit(true);
    TraceResult tr = Trace({0, 0, 0}, {200, 0, 0});
    EXPECT_LT(tr.flFraction, 1.0f);
    EXPECT_EQ(tr.pHit, nullptr);
    server.world().set_null_hit(false);

    // The window is named as the hit at the very start point even though it is the skipped entity,
    // so a loop that skips what it hit and traces again would never move on. The start at x 7
    // shows that the end position is the start and not just the origin.
    server.world().set_never_advances(window);
    tr = Trace({7, 0, 0}, {200, 0, 0}, ignore_monsters, window);
    EXPECT_EQ(tr.flFraction, 0.0f);
    EXPECT_EQ(tr.vecEndPos, Vector(7, 0, 0));
    EXPECT_EQ(tr.pHit, window);
}

// Both traces run with the flag honoured, so the difference comes from the caller's ignore_glass
// bit: with it the window is passed and the wall is hit.
TEST_F(HostTrace, IgnoreGlassSkipsNonNormalBrushesOnlyWhenAskedTo) {
    server.world().set_honour_ignore_glass(true);
    EXPECT_EQ(Trace({0, 0, 0}, {200, 0, 0}, ignore_monsters | ignore_glass).pHit, server.Entity(0));
    EXPECT_EQ(Trace({0, 0, 0}, {200, 0, 0}, ignore_monsters).pHit, window);
}

}  // namespace
