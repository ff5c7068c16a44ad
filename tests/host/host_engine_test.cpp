// Engine facts of the host that the plug-in's tests lean on: MakeVectors'
// maths and where it writes, string_t arithmetic, Metamod's cvar copy, and
// the edict life cycle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "host_standin_plugin.h"
#include "server.h"

namespace {

using host::Server;

// Angles are pitch, yaw and roll in degrees; the other three are the unit vectors expected for
// them. With yaw 90, forward turns from +x to +y and right from -y to +x.
struct AngleCase {
    Vector angles;
    Vector forward, right, up;
};

class HostMakeVectors : public ::testing::TestWithParam<AngleCase> {};

// Pitch looks down when positive; right is the viewer's right; the three
// land in gpGlobals as v_forward, v_right and v_up (v_up sits between the
// other two in the record).
TEST_P(HostMakeVectors, WritesTheEnginesBasisIntoTheGlobals) {
    Server server;
    const AngleCase& c = GetParam();
    server.engine().table().pfnMakeVectors(c.angles);
    const globalvars_t& g = server.globals();
    // The tolerance is needed because 90 and 180 degrees have no exact float in radians: the
    // cosine of 90 comes out near -4e-8, not 0.
    const float kTol = 1e-6f;
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(g.v_forward[i], c.forward[i], kTol) << "forward " << i;
        EXPECT_NEAR(g.v_right[i], c.right[i], kTol) << "right " << i;
        EXPECT_NEAR(g.v_up[i], c.up[i], kTol) << "up " << i;
    }
}

// In the last case pitch -30 looks up and yaw 180 turns round, so forward is (cos 30 * cos 180, 0,
// sin 30) = (-0.866, 0, 0.5). Roll 90 leaves forward alone and swings right down to -z.
INSTANTIATE_TEST_SUITE_P(Angles, HostMakeVectors,
                         ::testing::Values(AngleCase{{0, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
                                           AngleCase{{0, 90, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
                                           AngleCase{{90, 0, 0}, {0, 0, -1}, {0, -1, 0}, {1, 0, 0}},
                                           AngleCase{{0, 0, 90}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
                                           AngleCase{{-30, 180, 0},
                                                     {-0.8660254f, 0, 0.5f},
                                                     {0, 1, 0},
                                                     {0.5f, 0, 0.8660254f}}));

TEST(HostMakeVectorsPrecision, EveryStepIsRoundedToFloat) {
    Server server;
    Vector angles(12.5f, 33.3f, 0.0f);
    server.engine().table().pfnMakeVectors(angles);
    // The engine rounds the angle in radians and each sine and cosine to
    // float before multiplying in float.
    const double k = 3.14159265358979323846 * 2.0 / 360.0;
    // k is a double, so each product is made in double and rounded once by the cast. Roll is left
    // out because forward is (cp * cy, cp * sy, -sin pitch) and does not depend on it.
    float yaw = static_cast<float>(33.3f * k), pitch = static_cast<float>(12.5f * k);
    float cp = static_cast<float>(std::cos(pitch)), cy = static_cast<float>(std::cos(yaw));
    float sy = static_cast<float>(std::sin(yaw));
    // Compared exactly, unlike the cases above: a host that kept the angle or a sine in double
    // could differ in the last bit and fail here.
    EXPECT_EQ(server.globals().v_forward.x, cp * cy);
    EXPECT_EQ(server.globals().v_forward.y, cp * sy);
}

const char kOutsideTheHeap[] = "a constant of the plug-in";

TEST(HostStrings, StringTOfAnyPointerRoundTrips) {
    Server server;
    host::StringHeap& heap = server.engine().strings();
    EXPECT_EQ(server.globals().pStringBase, heap.base());
    EXPECT_STREQ(heap.At(0), "");
    string_t own = heap.Alloc("models/player.mdl");
    EXPECT_GT(own, 0);
    EXPECT_STREQ(heap.At(own), "models/player.mdl");
    EXPECT_EQ(heap.Alloc("models/player.mdl"), own);
    // The plug-in's MAKE_STRING: text - pStringBase, in 32 bits, below or
    // above the heap.
    string_t made = static_cast<string_t>(kOutsideTheHeap - server.globals().pStringBase);
    EXPECT_EQ(heap.Make(kOutsideTheHeap), made);
    // EXPECT_EQ on pointers compares addresses, so At must hand back the constant itself; a copy
    // with the same text would fail.
    EXPECT_EQ(heap.At(made), kOutsideTheHeap);
}

TEST(HostCvars, APluginsCvarIsMetamodsCopyAndItsOwnRecordStaysAsRegistered) {
    standin::Reset();
    Server server;
    ASSERT_TRUE(server.LoadPlugin(standin::Exports()));
    const enginefuncs_t& eng = standin::engine();
    // The change lands in Metamod's copy, which is what the engine's getters read. A plug-in that
    // read its own record would still see 1 here, so it has to ask through the engine's table.
    server.Command("standin_switch 0.5");
    EXPECT_FLOAT_EQ(eng.pfnCVarGetFloat("standin_switch"), 0.5f);
    EXPECT_STREQ(eng.pfnCVarGetString("standin_switch"), "0.5");
    EXPECT_STREQ(standin::cvar().string, "1");  // the plug-in's record: untouched
    EXPECT_NE(eng.pfnCVarGetPointer("standin_switch"), &standin::cvar());
    eng.pfnCVarSetFloat("standin_switch", 3.0f);
    EXPECT_STREQ(eng.pfnCVarGetString("standin_switch"), "3");
    // A missing cvar shows as null only through the pointer look-up; the string getter still
    // answers with a readable, non-null string.
    EXPECT_EQ(eng.pfnCVarGetPointer("no_such_cvar"), nullptr);
    EXPECT_STREQ(eng.pfnCVarGetString("no_such_cvar"), "");
}

TEST(HostCvars, AXashEngineInDeveloperModeWarnsOfEveryLookUpOfAMissingCvar) {
    const enginefuncs_t* eng = nullptr;
    auto warnings = [](Server& server) {
        int n = 0;
        for (const std::string& line : server.logs().console_lines())
            n += line.find("no_such_cvar") != std::string::npos ? 1 : 0;
        return n;
    };
    Server goldsrc;
    goldsrc.Command("developer 1");
    eng = &goldsrc.engine().table();
    eng->pfnCVarGetPointer("no_such_cvar");
    EXPECT_EQ(warnings(goldsrc), 0);

    Server xash(host::ServerOptions().Xash3D());
    eng = &xash.engine().table();
    eng->pfnCVarGetPointer("no_such_cvar");
    EXPECT_EQ(warnings(xash), 0) << "only in developer mode";
    xash.Command("developer 1");
    eng->pfnCVarGetPointer("no_such_cvar");
    eng->pfnCVarGetFloat("no_such_cvar");
    eng->pfnCVarGetString("no_such_cvar");
    eng->pfnCVarGetPointer("developer");
    // The pointer, float and string look-ups made after "developer 1" warn once each, with no
    // limit of one warning per name; the look-up before it left no line.
    EXPECT_EQ(warnings(xash), 3);
    EXPECT_EQ(xash.logs().console_lines().size(), 3u);
}

TEST(HostCvars, TheEngineLinksTheGamesOwnRecord) {
    Server server;
    // Static because the engine keeps this very record and makes no copy, so it must outlive the
    // server. The command below writes both string and value in it.
    static cvar_t gameCvar = {"mp_friendlyfire", "0", 0, 0.0f, nullptr};
    server.engine().table().pfnCVarRegister(&gameCvar);
    server.Command("mp_friendlyfire 1");
    EXPECT_STREQ(gameCvar.string, "1");
    EXPECT_FLOAT_EQ(gameCvar.value, 1.0f);
}

TEST(HostEdicts, KilledEntitiesGoAtTheEndOfTheFrameAndTheirSlotComesBackWithANewSerial) {
    Server server;
    server.LoadMap("de_dust2");
    server.Join(1);
    const enginefuncs_t& eng = server.engine().table();
    edict_t* a = eng.pfnCreateNamedEntity(server.engine().strings().Make("func_wall"));
    ASSERT_NE(a, nullptr);
    int index = eng.pfnIndexOfEdict(a);
    EXPECT_GT(index, 32);
    EXPECT_NE(eng.pfnEntOffsetOfPEntity(a), 0);
    EXPECT_EQ(eng.pfnEntOffsetOfPEntity(server.Entity(0)), 0);
    EXPECT_EQ(eng.pfnPEntityOfEntIndex(index), a);
    int serial = a->serialnumber;
    a->v.flags |= FL_KILLME;
    EXPECT_FALSE(a->free);  // not before the frame ends
    server.RunFrame();
    EXPECT_TRUE(a->free);
    EXPECT_EQ(eng.pfnPEntityOfEntIndex(index), nullptr);
    edict_t* b = eng.pfnCreateNamedEntity(server.engine().strings().Make("beam"));
    // The slot is taken again at once because hardly any map time has passed. The new entity then
    // has the old one's address, so code that keeps an edict pointer needs the serial to tell them
    // apart.
    EXPECT_EQ(b, a);
    EXPECT_NE(b->serialnumber, serial);
    EXPECT_EQ(eng.pfnCreateNamedEntity(server.engine().strings().Make("env_sprite")), nullptr);
    server.game().set_refuse_effect_classes(true);
    // The same class was made a few lines up, so this null comes from the switch; callers have to
    // expect null even for a class the game knows.
    EXPECT_EQ(eng.pfnCreateNamedEntity(server.engine().strings().Make("beam")), nullptr);
}

}  // namespace
