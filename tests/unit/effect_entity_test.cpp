// Beam and dot entity handlers against the fake engine: every field the
// engine sees, both beam modes, the box, and removal by FL_KILLME.
#include <cmath>
#include <cstring>

#include "fake_engine.h"

namespace {

// Spawnflags bit the tests look for after every dot update and after a beam update in points mode.
// An update of a beam ending on an entity neither sets nor clears it.
constexpr int kTemporary = 0x8000;

// Gives each beam test a fresh handler with no entity yet, so the first Update in a test is the
// one that creates it.
class BeamTest : public FakeEngineTest {
protected:
    void SetUp() override {
        FakeEngineTest::SetUp();
        g_BeamModelIndex = 17;
        // The three channels differ, so a colour written in the wrong order fails the rendercolor
        // check.
        beam.red = 200;
        beam.green = 30;
        beam.blue = 7;
        beam.width = 8;
        // With width 8 this gives a scale of 8 * 1.5 = 12, exact in binary, so tests can compare
        // it with ==.
        g_Settings.beamSize = 1.5f;
    }

    CBeamHandler beam;
};

TEST_F(BeamTest, FirstUpdateCreatesTheEntityWithItsFixedFields) {
    beam.SetPoints(Vector(1, 2, 3), Vector(4, 5, 6));
    beam.Update();

    ASSERT_NE(beam.entity, nullptr);
    EXPECT_EQ(engine.CountCalls("CreateNamedEntity beam"), 1);
    const entvars_t& v = beam.entity->v;
    EXPECT_STREQ(STRING(v.classname), "beam");
    EXPECT_EQ(v.animtime, 255.0f);
    // Masked, so that other flag bits on the entity do not matter here.
    EXPECT_EQ(v.flags & FL_CUSTOMENTITY, FL_CUSTOMENTITY);
    EXPECT_EQ(v.body, 0);
    // The engine's own copy of the name, which outlives the library.
    EXPECT_EQ(v.model, g_EffectNames.beamSprite);
    EXPECT_STREQ(STRING(v.model), "sprites/laserbeam.spr");
    EXPECT_EQ(v.modelindex, 17);
    // The fixture never sets brightness and a new handler holds 0, so the 75 comes from creating
    // the entity.
    EXPECT_EQ(beam.brightness, 75);
}

// The engine links an entity where SetOrigin puts it, with the box and size
// SetSize gave: after every update the engine's copy lies around both ends.
TEST_F(BeamTest, EveryUpdateReusesTheEntityAndMovesTheEnginesCopy) {
    struct Step {
        Vector start, end;
        Vector absmin, absmax;
    };
    // In the second step x falls while y rises, so the corners must be sorted per axis: (10,20,30)
    // to (0,50,30) spans (0,20,30) to (10,50,30). The third step shrinks the box to a single
    // point.
    const Step steps[] = {
        {Vector(1, 2, 3), Vector(4, 5, 6), Vector(1, 2, 3), Vector(4, 5, 6)},
        {Vector(10, 20, 30), Vector(0, 50, 30), Vector(0, 20, 30), Vector(10, 50, 30)},
        {Vector(5, -5, 7), Vector(5, -5, 7), Vector(5, -5, 7), Vector(5, -5, 7)},
    };
    edict_t* first = nullptr;
    for (const Step& s : steps) {
        beam.SetPoints(s.start, s.end);
        beam.Update();
        ASSERT_NE(beam.entity, nullptr);
        // The first step records the entity; the later ones must find the same pointer, since an
        // update reuses what the handler already holds.
        if (first == nullptr)
            first = beam.entity;
        EXPECT_EQ(beam.entity, first);
        const entvars_t& v = beam.entity->v;
        EXPECT_EQ(v.absmin, s.absmin) << "from " << s.start.x << " to " << s.end.x;
        EXPECT_EQ(v.absmax, s.absmax) << "from " << s.start.x << " to " << s.end.x;
        EXPECT_EQ(v.size, s.absmax - s.absmin);
    }
    EXPECT_EQ(engine.CountCalls("CreateNamedEntity"), 1);
}

TEST_F(BeamTest, PointsModeWritesEveryField) {
    beam.SetPoints(Vector(10, 20, 30), Vector(0, 50, 30));
    beam.Update();

    const entvars_t& v = beam.entity->v;
    EXPECT_EQ(v.rendercolor, Vector(200, 30, 7));
    EXPECT_EQ(v.scale, 12.0f);
    EXPECT_EQ(v.renderamt, 75.0f);
    EXPECT_EQ(v.origin, Vector(10, 20, 30));
    EXPECT_EQ(v.rendermode, 0);
    EXPECT_EQ(v.aiment, nullptr);
    EXPECT_EQ(v.angles, Vector(0, 50, 30));  // the end point travels in angles
    EXPECT_EQ(v.skin, 0);
    EXPECT_EQ(v.sequence, 0);
    // The box is relative to the start point: the end lies at (0,50,30) - (10,20,30) = (-10,30,0),
    // so negative parts go to mins and positive ones to maxs.
    EXPECT_EQ(v.mins, Vector(-10, 0, 0));
    EXPECT_EQ(v.maxs, Vector(0, 30, 0));
    EXPECT_EQ(v.spawnflags & kTemporary, kTemporary);

    // A new beam is linked once, by its box: the engine's SetSize links it at
    // the origin already written, so a SetOrigin after it would link it
    // again at the same place.
    std::vector<std::string> placement;
    // Only the two calls that link an entity are kept, in order; other engine calls during the
    // update do not affect this check.
    for (const std::string& c : engine.calls)
        if (c == "SetSize" || c == "SetOrigin")
            placement.push_back(c);
    EXPECT_EQ(placement, (std::vector<std::string>{"SetSize"}));
    EXPECT_EQ(engine.setSizeEntities.back(), beam.entity);
    EXPECT_EQ(v.absmin, Vector(0, 20, 30));
    EXPECT_EQ(v.absmax, Vector(10, 50, 30));
}

// Each update links the beam with at most one engine call, chosen by what
// changed since the last link, compared as the floats the engine is given.
TEST_F(BeamTest, AnUpdateLinksOnlyWhatChanged) {
    struct Step {
        const char* what;
        Vector start, end;
        const char* call;  // null: no link
    };
    // The steps share one beam and each is judged against the one before, so their order matters.
    // "Both ends moved alike" keeps the box at mins (-5,-2,0) and maxs 0 while the origin changes,
    // hence SetOrigin alone. In the last step -0 == 0 holds for floats, yet a link is expected, so
    // a plain == on the coordinates would miss the change.
    const Step steps[] = {
        {"new entity", Vector(0, 0, 0), Vector(0, 0, 0), "SetSize"},
        {"the same place", Vector(0, 0, 0), Vector(0, 0, 0), nullptr},
        {"moved, same box", Vector(5, 0, 0), Vector(5, 0, 0), "SetOrigin"},
        {"box grown", Vector(5, 0, 0), Vector(9, 0, 0), "SetSize"},
        {"still again", Vector(5, 0, 0), Vector(9, 0, 0), nullptr},
        {"moved and turned", Vector(1, 2, 3), Vector(-4, 0, 3), "SetSize"},
        {"both ends moved alike", Vector(2, 2, 3), Vector(-3, 0, 3), "SetOrigin"},
        {"back to 0", Vector(0, 0, 0), Vector(0, 0, 0), "SetSize"},
        {"-0 where 0 was", Vector(-0.0f, 0, 0), Vector(-0.0f, 0, 0), "SetOrigin"},
    };
    for (const Step& s : steps) {
        // The call log grows over the whole test; remembering its length limits the search below
        // to the calls of this step.
        const size_t before = engine.calls.size();
        beam.SetPoints(s.start, s.end);
        beam.Update();
        std::vector<std::string> links;
        for (size_t i = before; i < engine.calls.size(); ++i)
            if (engine.calls[i] == "SetSize" || engine.calls[i] == "SetOrigin")
                links.push_back(engine.calls[i]);
        // A null call turns into an empty list, so those steps fail if the update makes any link
        // call at all.
        const std::vector<std::string> expected =
            s.call != nullptr ? std::vector<std::string>{s.call} : std::vector<std::string>{};
        EXPECT_EQ(links, expected) << s.what;
        // Wherever the engine was not asked, its link still holds the beam.
        const entvars_t& v = beam.entity->v;
        // Holds after every step, linked or not: a skipped call must not leave the engine's box
        // behind the fields.
        EXPECT_EQ(v.absmin, v.origin + v.mins) << s.what;
        EXPECT_EQ(v.absmax, v.origin + v.maxs) << s.what;
    }
}

// No points are set, so both ends stay at zero; the scale depends on width and beamSize alone. The
// product is compared exactly, without a tolerance.
TEST_F(BeamTest, ScaleIsWidthTimesBeamSizeInSinglePrecision) {
    beam.width = 3;
    g_Settings.beamSize = 0.1f;
    beam.Update();
    EXPECT_EQ(beam.entity->v.scale, 3.0f * 0.1f);
}

// Mins and maxs are offsets from the origin, so a beam of no length gives zeros here and not
// (5,-5,7).
TEST_F(BeamTest, StartEqualToEndGivesAnEmptyBox) {
    beam.SetPoints(Vector(5, -5, 7), Vector(5, -5, 7));
    beam.Update();
    EXPECT_EQ(beam.entity->v.mins, Vector(0, 0, 0));
    EXPECT_EQ(beam.entity->v.maxs, Vector(0, 0, 0));
}

// One packing case. The name becomes the suffix of the test's name, so it must be unique and made
// of letters and digits.
struct EntPointCase {
    const char* name;
    int endIndex;
    // Zero or more in these cases: -1 means no attachment and would have the beam drawn between
    // points instead.
    int attachment;
    // The low 12 bits hold the entity index and the 4 bits above them the attachment: index 32
    // with attachment 2 gives 2 * 4096 + 32 = 8224.
    int expectedSkin;
};

class BeamEntPointTest : public BeamTest, public ::testing::WithParamInterface<EntPointCase> {};

TEST_P(BeamEntPointTest, PacksEndEntityAndAttachmentIntoSkin) {
    const EntPointCase& c = GetParam();
    edict_t* shooter = engine.Entity(c.endIndex);
    shooter->v.origin = Vector(100, -40, 64);

    // The end point given here must not shape the box: it would give mins (-10,-20,-30), where the
    // shooter's origin gives the values checked at the end.
    beam.SetPoints(Vector(10, 20, 30), Vector(0, 0, 0));
    beam.SetEndEntity(shooter, c.attachment);
    // The handler keeps the whole index, 4100 included; it is cut to 12 bits only when written to
    // skin.
    EXPECT_EQ(beam.endEntityIndex, c.endIndex);
    beam.Update();

    const entvars_t& v = beam.entity->v;
    EXPECT_EQ(v.rendermode, 1);
    EXPECT_EQ(v.aiment, shooter);
    EXPECT_EQ(v.skin, c.expectedSkin);
    EXPECT_EQ(v.angles, Vector(0, 0, 0));  // not written in this mode
    EXPECT_EQ(v.spawnflags & kTemporary, 0);
    // The box reaches the end entity's origin, not its attachment.
    EXPECT_EQ(v.mins, Vector(0, -60, 0));
    // The shooter's origin less the start is (100,-40,64) - (10,20,30) = (90,-60,34); the negative
    // y goes to mins, x and z to maxs.
    EXPECT_EQ(v.maxs, Vector(90, 0, 34));
}

// The last two cases overflow their fields: 17 & 15 leaves 1, and 4100 & 4095 leaves 4, so neither
// value spills into the other's bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, BeamEntPointTest,
    ::testing::Values(EntPointCase{"Attachment0", 3, 0, 3},
                      EntPointCase{"Attachment2", 32, 2, (2 << 12) | 32},
                      EntPointCase{"Attachment17KeepsLowFourBits", 3, 17, (1 << 12) | 3},
                      EntPointCase{"IndexAbove4095KeepsLowTwelveBits", 4100, 1, (1 << 12) | 4}),
    [](const ::testing::TestParamInfo<EntPointCase>& info) { return info.param.name; });

// An end entity alone does not select the entity mode; it also takes an attachment that is not
// negative.
TEST_F(BeamTest, EndEntityWithoutAttachmentIsDrawnAsPoints) {
    edict_t* shooter = engine.Entity(5);
    beam.SetPoints(Vector(0, 0, 0), Vector(8, 8, 8));
    beam.SetEndEntity(shooter, -1);
    beam.Update();

    const entvars_t& v = beam.entity->v;
    EXPECT_EQ(v.rendermode, 0);
    EXPECT_EQ(v.aiment, nullptr);
    EXPECT_EQ(v.angles, Vector(8, 8, 8));
    // Taken from the end point. The test never moves the shooter, so its origin plays no part in
    // this box.
    EXPECT_EQ(v.maxs, Vector(8, 8, 8));
    EXPECT_EQ(v.spawnflags & kTemporary, kTemporary);
}

// Null resets the index with the pointer, so no stale index stays behind, while the attachment is
// stored as passed.
TEST_F(BeamTest, SetEndEntityWithNullClearsTheIndex) {
    beam.SetEndEntity(engine.Entity(9), 2);
    beam.SetEndEntity(nullptr, 2);
    EXPECT_EQ(beam.endEntity, nullptr);
    EXPECT_EQ(beam.endEntityIndex, 0);
    EXPECT_EQ(beam.endAttachment, 2);
}

// One entity goes from entity end to points and back. Each stage relies on the fields the previous
// one left, so the stages cannot be reordered or split without setting that state up again.
TEST_F(BeamTest, SwitchingModesRewritesTheModeFields) {
    edict_t* shooter = engine.Entity(7);
    beam.SetPoints(Vector(0, 0, 0), Vector(1, 1, 1));
    beam.SetEndEntity(shooter, 3);
    beam.Update();
    // The reference stays valid through the test because updates reuse the entity; a call to
    // Create would leave it on the old one.
    entvars_t& v = beam.entity->v;
    // The engine's start-entity bits live above bit 11 of sequence; the
    // handler clears them and keeps the rest.
    v.sequence = 0xF123;
    beam.Update();
    // 0xF123 & 0x0FFF = 0x123.
    EXPECT_EQ(v.sequence, 0x123);
    // The beam has not been drawn as points yet, so nothing has set the bit.
    EXPECT_EQ(v.spawnflags & kTemporary, 0);

    beam.SetEndEntity(nullptr, -1);
    beam.Update();
    EXPECT_EQ(v.rendermode, 0);
    // A leftover pointer here would still tie the beam to the shooter after the switch.
    EXPECT_EQ(v.aiment, nullptr);
    EXPECT_EQ(v.skin, 7);  // attachment bits cleared, old index kept
    EXPECT_EQ(v.angles, Vector(1, 1, 1));
    EXPECT_EQ(v.spawnflags & kTemporary, kTemporary);

    // Back to an entity end: the flag stays, the new packing is written.
    beam.SetEndEntity(shooter, 1);
    beam.Update();
    EXPECT_EQ(v.rendermode, 1);
    EXPECT_EQ(v.skin, (1 << 12) | 7);
    EXPECT_EQ(v.spawnflags & kTemporary, kTemporary);
}

TEST_F(BeamTest, CreateReplacesAnExistingEntity) {
    beam.Update();
    edict_t* first = beam.entity;
    // A value other than 0, so that the check below can tell that replacing the entity clears its
    // name.
    first->v.targetname = 42;
    beam.Create();
    EXPECT_NE(beam.entity, first);
    // The old entity is only marked for removal, not freed on the spot, which is why its fields
    // can still be read here.
    EXPECT_EQ(first->v.flags & FL_KILLME, FL_KILLME);
    EXPECT_EQ(first->v.targetname, 0);
    EXPECT_EQ(beam.entity->v.flags & FL_KILLME, 0);
}

// Dots have no SetPoints: their place is the origin field, written directly by the test before an
// update.
class DotTest : public FakeEngineTest {
protected:
    void SetUp() override {
        FakeEngineTest::SetUp();
        dot.red = 255;
        dot.green = 10;
        dot.blue = 0;
        dot.width = 10;
        // A dot's scale is width / 10 * dotSize, so width 10 gives just 0.5.
        g_Settings.dotSize = 0.5f;
        dot.origin = Vector(-3, 4, 5);
    }

    CDotHandler dot;
};

TEST_F(DotTest, FirstUpdateCreatesTheEntityAndWritesEveryField) {
    dot.Update();

    ASSERT_NE(dot.entity, nullptr);
    EXPECT_EQ(engine.CountCalls("CreateNamedEntity func_wall"), 1);
    const entvars_t& v = dot.entity->v;
    EXPECT_STREQ(STRING(v.classname), "func_wall");
    EXPECT_EQ(v.movetype, MOVETYPE_NONE);
    EXPECT_EQ(v.solid, SOLID_NOT);
    EXPECT_EQ(v.rendermode, kRenderGlow);
    EXPECT_EQ(v.renderfx, kRenderFxNoDissipation);
    // Stops the test before the list is indexed below, should the model not have been set exactly
    // once.
    ASSERT_EQ(engine.setModelPointers.size(), 1u);
    EXPECT_EQ(engine.setModelPointers[0], STRING(g_EffectNames.dotSprite));  // the engine's copy
    EXPECT_STREQ(engine.setModelPaths[0].c_str(), "sprites/dot.spr");

    EXPECT_EQ(dot.brightness, 75);
    EXPECT_EQ(v.rendercolor, Vector(255, 10, 0));
    EXPECT_EQ(v.renderamt, 163.0f);
    EXPECT_EQ(v.scale, 0.5f);
    EXPECT_EQ(v.origin, Vector(-3, 4, 5));
    EXPECT_EQ(v.spawnflags & kTemporary, kTemporary);
    // The engine links it on its origin; a dot has no box, and costs no
    // engine call for one.
    EXPECT_EQ(v.absmin, Vector(-3, 4, 5));
    EXPECT_EQ(v.absmax, Vector(-3, 4, 5));
    EXPECT_EQ(engine.CountCalls("SetSize"), 0);
}

TEST_F(DotTest, EveryUpdateReusesTheEntityAndKeepsTheFlag) {
    dot.Update();
    edict_t* first = dot.entity;
    // Wiped by hand, so the flag can only come back if every update writes it and not just the
    // creation.
    first->v.spawnflags = 0;
    dot.origin = Vector(1, 1, 1);
    dot.Update();
    EXPECT_EQ(dot.entity, first);
    EXPECT_EQ(engine.CountCalls("CreateNamedEntity"), 1);
    EXPECT_EQ(first->v.spawnflags & kTemporary, kTemporary);
    EXPECT_EQ(first->v.origin, Vector(1, 1, 1));
    EXPECT_EQ(first->v.absmin, Vector(1, 1, 1));  // the engine's copy moved with it
}

TEST_F(DotTest, RenderAmountMapsBrightnessOntoTheUpperRange) {
    struct Case {
        int brightness;
        float renderamt;
    };
    // All four fit 125 + brightness * 130 / 255 with the fraction dropped: 75 gives 163.2, so 163,
    // and 1 gives 125.5, so 125. One dot serves all cases; only the first pass creates its entity.
    for (const Case& c : {Case{0, 125.0f}, Case{75, 163.0f}, Case{255, 255.0f}, Case{1, 125.0f}}) {
        dot.Update();
        dot.brightness = c.brightness;  // the entity exists now, so no Create resets it
        dot.Update();
        EXPECT_EQ(dot.entity->v.renderamt, c.renderamt) << "brightness " << c.brightness;
    }
}

TEST_F(DotTest, ScaleIsComputedInDoublePrecision) {
    dot.width = 7;
    g_Settings.dotSize = 0.3f;
    dot.Update();
    // The division is by 10.0, since 7 / 10 in integers would be 0, and the result is rounded to
    // float once, at the end.
    EXPECT_EQ(dot.entity->v.scale, static_cast<float>(7 / 10.0 * static_cast<double>(0.3f)));
}

// A game library that knows no such class gives no entity: nothing may be
// written through it, and the next Update asks again.
TEST_F(FakeEngineTest, HandlersSurviveAGameWithoutTheirEntityClass) {
    CBeamHandler beam;
    CDotHandler dot;
    engine.createFails = true;
    beam.Update();
    dot.Update();
    // The pointer must stay null after a failure, as that is what makes the next Update try to
    // create the entity again.
    EXPECT_EQ(beam.entity, nullptr);
    EXPECT_EQ(dot.entity, nullptr);
    EXPECT_EQ(engine.CountCalls("SetSize"), 0);
    EXPECT_EQ(engine.CountCalls("SetOrigin"), 0);
    EXPECT_EQ(engine.CountCalls("SetModel"), 0);

    engine.createFails = false;
    beam.Update();
    dot.Update();
    EXPECT_NE(beam.entity, nullptr);
    EXPECT_NE(dot.entity, nullptr);
    // Two each: the refused request is counted along with the one that succeeded.
    EXPECT_EQ(engine.CountCalls("CreateNamedEntity beam"), 2);
    EXPECT_EQ(engine.CountCalls("CreateNamedEntity func_wall"), 2);
}

TEST_F(FakeEngineTest, DestroyMarksTheEntityAndForgetsIt) {
    CDotHandler dot;
    dot.Update();
    // Kept aside because Destroy clears the handler's pointer, and the marked entity is still to
    // be examined.
    edict_t* e = dot.entity;
    e->v.targetname = 5;
    dot.Destroy();
    EXPECT_EQ(dot.entity, nullptr);
    EXPECT_EQ(e->v.flags & FL_KILLME, FL_KILLME);
    EXPECT_EQ(e->v.targetname, 0);
}

TEST_F(FakeEngineTest, DestroyWithoutEntityMakesNoEngineCall) {
    CBeamHandler beam;
    beam.Destroy();
    EXPECT_EQ(beam.entity, nullptr);
    EXPECT_TRUE(engine.calls.empty());
}

// The world counts as no entity: the handler drops the pointer but leaves the flags alone, since
// the world must never be removed.
TEST_F(FakeEngineTest, DestroyNeverMarksTheWorld) {
    CBeamHandler beam;
    beam.entity = engine.World();
    beam.Destroy();
    EXPECT_EQ(beam.entity, nullptr);
    EXPECT_EQ(engine.World()->v.flags & FL_KILLME, 0);
}

TEST_F(FakeEngineTest, AHandlerHoldingTheWorldGetsANewEntity) {
    CDotHandler dot;
    dot.entity = engine.World();
    dot.Update();
    ASSERT_NE(dot.entity, nullptr);
    EXPECT_NE(dot.entity, engine.World());
    // A dot sets its render mode to kRenderGlow, so a 0 here shows that none of its setup was
    // written to the world.
    EXPECT_EQ(engine.World()->v.rendermode, 0);
    EXPECT_EQ(engine.World()->v.flags & FL_KILLME, 0);
}

// Runs without the fake engine, so constructing a handler must not need one.
TEST(EffectHandlerStartState, IsAllZeroWithoutAttachment) {
    CBeamHandler beam;
    EXPECT_EQ(beam.entity, nullptr);
    // The OR of these integers is 0 only if each of them is 0.
    EXPECT_EQ(beam.width | beam.red | beam.green | beam.blue | beam.brightness, 0);
    EXPECT_EQ(beam.origin, Vector(0, 0, 0));
    EXPECT_EQ(beam.endPoint, Vector(0, 0, 0));
    EXPECT_EQ(beam.endEntity, nullptr);
    // Not 0, which is a valid attachment: with -1 a new beam is drawn between points until
    // SetEndEntity says otherwise.
    EXPECT_EQ(beam.endAttachment, -1);
    EXPECT_EQ(beam.endEntityIndex, 0);
    EXPECT_STREQ(g_BeamSpritePath, "sprites/laserbeam.spr");
    EXPECT_STREQ(g_DotSpritePath, "sprites/dot.spr");
}

}  // namespace
