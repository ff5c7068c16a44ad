// Other code on the server meets the plug-in's entities: another plug-in (or
// the game) removes a beam or a dot and the engine hands the edict to a new
// entity at once; a forced unload leaves the entities, their names and the
// precache entries behind until the engine's removal pass, while other code
// searches entities by class and sets models.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "scenario_support.h"

namespace {

using e2e::Laser;
using e2e::Near;
using e2e::ScenarioServer;

// What the game set on its grenade, and what the plug-in must leave alone.
struct EntityState {
    Vector origin, angles, mins, maxs, rendercolor;
    int rendermode = 0, renderfx = 0, skin = 0, sequence = 0, spawnflags = 0, flags = 0, modelindex = 0;
    float renderamt = 0.0f, scale = 0.0f;
    const edict_t* aiment = nullptr;

    explicit EntityState(const edict_t* e) {
        const entvars_t& v = e->v;
        origin = v.origin;
        angles = v.angles;
        mins = v.mins;
        maxs = v.maxs;
        rendercolor = v.rendercolor;
        rendermode = v.rendermode;
        renderfx = v.renderfx;
        skin = v.skin;
        sequence = v.sequence;
        spawnflags = v.spawnflags;
        flags = v.flags;
        modelindex = v.modelindex;
        renderamt = v.renderamt;
        scale = v.scale;
        aiment = v.aiment;
    }
    bool operator==(const EntityState& o) const {
        auto same = [](const Vector& a, const Vector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
        return same(origin, o.origin) && same(angles, o.angles) && same(mins, o.mins) && same(maxs, o.maxs) &&
               same(rendercolor, o.rendercolor) && rendermode == o.rendermode && renderfx == o.renderfx &&
               skin == o.skin && sequence == o.sequence && spawnflags == o.spawnflags && flags == o.flags &&
               modelindex == o.modelindex && renderamt == o.renderamt && scale == o.scale && aiment == o.aiment;
    }
};

void PrintTo(const EntityState& s, std::ostream* os) {
    *os << "origin (" << s.origin.x << ", " << s.origin.y << ", " << s.origin.z << ") angles (" << s.angles.x << ", "
        << s.angles.y << ", " << s.angles.z << ") size (" << s.mins.x << ".." << s.maxs.x << ") rendermode "
        << s.rendermode << " renderamt " << s.renderamt << " rendercolor (" << s.rendercolor.x << ", "
        << s.rendercolor.y << ", " << s.rendercolor.z << ") renderfx " << s.renderfx << " scale " << s.scale
        << " skin " << s.skin << " sequence " << s.sequence << " spawnflags " << s.spawnflags << " flags "
        << s.flags << " modelindex " << s.modelindex << (s.aiment ? " with aiment" : "");
}

enum class Effect { kBeam, kDot };

struct Removed {
    const char* name;
    Effect effect;
};

void PrintTo(const Removed& r, std::ostream* os) { *os << r.name; }

// Alice's laser is removed by someone else. Bob is her enemy (her laser is
// hidden from him), Carol her teammate who has hidden lasers by chat, and
// Alice herself sees her dot re-aimed but not her beam: every way the filter
// can touch an entity it takes for a laser.
class ALaserRemovedByOthers : public ::testing::TestWithParam<Removed> {
protected:
    ScenarioServer s{"cstrike"};
    void SetUp() override {
        s.MapLoads();
        s.JoinsWithLaser(1, {"Alice", "gign"});
        s.JoinsWithLaser(2, {"Bob", "terror"});
        s.JoinsWithLaser(3, {"Carol", "sas"});
        s.server.Player(3).Says("hidebeam");
        s.server.RunFrame();
    }
};

TEST_P(ALaserRemovedByOthers, TheEdictsNextEntityIsLeftAloneAndTheLaserComesBackAsANewEntity) {
    const bool beam = GetParam().effect == Effect::kBeam;
    const Laser before = s.LaserOf(1);
    edict_t* removed = beam ? before.beam : before.dot;
    ASSERT_NE(removed, nullptr);

    // Another plug-in removes it; the engine frees it at once, and in the
    // first seconds of a map the next entity takes the same edict.
    s.server.game().RemoveEntity(removed);
    edict_t* grenade = s.server.game().SpawnEntity("grenade", Vector(500.0f, 200.0f, 0.0f));
    ASSERT_EQ(grenade, removed) << "the engine hands the freed edict to the grenade";
    const EntityState thrown(grenade);

    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        s.server.RunFrame();
        EXPECT_EQ(EntityState(grenade), thrown) << "the plug-in moved or recoloured the grenade";
        for (int viewer = 1; viewer <= 3; ++viewer) {
            const host::PackedEntity* p = s.PackedFor(viewer, grenade);
            ASSERT_NE(p, nullptr) << "viewer " << viewer;
            EXPECT_EQ(p->result, p->gameResult) << "the filter decided for viewer " << viewer;
            EXPECT_TRUE(p->sent()) << "viewer " << viewer;
            EXPECT_TRUE(Near(p->state.origin, grenade->v.origin, 0.0f)) << "viewer " << viewer;
            EXPECT_EQ(p->state.rendermode, grenade->v.rendermode) << "viewer " << viewer;
            EXPECT_EQ(p->state.renderamt, static_cast<int>(grenade->v.renderamt)) << "viewer " << viewer;
        }
        const Laser now = s.LaserOf(1);
        EXPECT_TRUE(now.beam && now.dot) << "Alice's laser is drawn again";
        EXPECT_NE(beam ? now.beam : now.dot, grenade);
    }
    EXPECT_TRUE(s.server.engine().errors().empty()) << ::testing::PrintToString(s.server.engine().errors());
}

INSTANTIATE_TEST_SUITE_P(Effects, ALaserRemovedByOthers,
                         ::testing::Values(Removed{"beam", Effect::kBeam}, Removed{"dot", Effect::kDot}),
                         [](const ::testing::TestParamInfo<Removed>& info) { return std::string(info.param.name); });

// "meta force_unload": the plug-in's entities are marked and go at the end
// of the frame, but until then other code still walks them, and the
// precache table keeps the names the plug-in passed until the next map.
TEST(ForcedUnload, OtherCodeThatSearchesByClassAndSetsModelsReadsNothingOfTheLibrary) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    s.JoinsWithLaser(1, {"Alice", "gign"});
    s.BotJoinsWithLaser(2, {"Bot", "sas"});
    s.server.RunFrame();
    ASSERT_TRUE(s.ShowsLaser(1));
    ASSERT_TRUE(s.ShowsLaser(2));
    edict_t* flare = s.server.game().SpawnEntity("grenade", Vector(500.0f, 0.0f, 0.0f));
    ASSERT_NE(flare, nullptr);

    ASSERT_TRUE(s.server.UnloadPlugin(PT_ANYTIME, PNL_CMD_FORCED));

    int frames = 0;
    s.server.game().OnStartFrame([&] {
        // Another plug-in's frame: it looks for beams and walls by class,
        // and the game shows a sprite on its flare (SetModel compares the
        // name with the precached names before it).
        s.server.game().FindAllOfClass("beam");
        s.server.game().FindAllOfClass("func_wall");
        s.server.game().SetModel(flare, "sprites/dot.spr");
        ++frames;
    });
    s.server.RunFrame();  // the engine's removal pass comes after StartFrame
    s.server.RunFrame();
    s.server.game().OnStartFrame(nullptr);
    EXPECT_EQ(frames, 2);
    EXPECT_TRUE(s.server.engine().errors().empty()) << ::testing::PrintToString(s.server.engine().errors());
    EXPECT_TRUE(s.server.game().FindAllOfClass("beam").empty());

    s.MapLoads(e2e::RangeMap("de_aztec"));
    s.server.RunFrames(3);
    EXPECT_TRUE(s.server.map_running());
    EXPECT_EQ(s.server.game().activations(), 2);
    EXPECT_TRUE(s.server.engine().errors().empty()) << ::testing::PrintToString(s.server.engine().errors());
}

}  // namespace
