/*
 * Checks how the game directory decides the mod: SelectModHandler asks the engine for the
 * directory, keeps the part after the last slash in g_GameDir, sets g_ModId from it and installs
 * the matching handler in g_ModHandler. Creating, replacing and destroying handlers is also tested
 * step by step. Handlers made here go to ReplaceModHandler, so that g_ModHandler is the one place
 * that holds them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "mod_test_support.h"
#include "platform/game_dir.h"

namespace {

using mod_test::IsA;

// Names the expected class as a value, so that a table row can hold it; HandlerIs turns it back
// into a type for IsA.
enum class Kind { Default, CounterStrike, TFC, DOD, NS, CaptureTheFlag };

// A null handler matches no kind, because IsA answers false for null.
bool HandlerIs(Kind kind, const CBaseMODHandler* handler) {
    switch (kind) {
    case Kind::Default:
        return IsA<CMODDefault>(handler);
    case Kind::CounterStrike:
        return IsA<CMOD_CounterStrike>(handler);
    case Kind::TFC:
        return IsA<CMOD_TFC>(handler);
    case Kind::DOD:
        return IsA<CMOD_DOD>(handler);
    case Kind::NS:
        return IsA<CMOD_NS>(handler);
    case Kind::CaptureTheFlag:
        return IsA<CMOD_OP4CTF>(handler);
    }
    return false;
}

class ModSelect : public mod_test::ModFixture {
protected:
    void SetUp() override {
        ModFixture::SetUp();
        // Cleared so that a name left by an earlier test cannot pass as the result of this one.
        g_GameDir = nullptr;
    }

    void Select(const std::string& engineDir) {
        engine.gameDir = engineDir;
        SelectModHandler();
    }
};

struct DirCase {
    std::string engineDir;
    std::string gameDir;
    int32_t modId;
    Kind kind;
};

// The mod is matched on the whole name in any case, yet g_GameDir keeps the spelling: "CStrike"
// stays so and gives id 1. A trailing slash leaves an empty name. "gearbox" gets id 4 but the
// default handler, as capture the flag starts only with a map key.
TEST_F(ModSelect, GameDirectoryNameAndMod) {
    const DirCase cases[] = {
        {"cstrike", "cstrike", 1, Kind::CounterStrike},
        {"/srv/hlds/cstrike", "cstrike", 1, Kind::CounterStrike},
        {"CStrike", "CStrike", 1, Kind::CounterStrike},
        {"tfc", "tfc", 2, Kind::TFC},
        {"DOD", "DOD", 3, Kind::DOD},
        {"hlds/gearbox", "gearbox", 4, Kind::Default},
        {"ns", "ns", 5, Kind::NS},
        {"czero", "czero", 10101, Kind::Default},
        {"valve", "valve", 10101, Kind::Default},
        {"C:\\hlds\\cstrike", "C:\\hlds\\cstrike", 10101, Kind::Default},  // only '/' separates
        {"D:\\games/hlds\\cstrike", "hlds\\cstrike", 10101, Kind::Default},
        {"cstrike/", "", 10101, Kind::Default},
        {"/cstrike", "/cstrike", 10101, Kind::Default},  // position 0 is never looked at
        {"a//ns", "ns", 5, Kind::NS},
        {"/", "/", 10101, Kind::Default},
        {"", "", 10101, Kind::Default},
        {"x", "x", 10101, Kind::Default},
        {"cstrik", "cstrik", 10101, Kind::Default},
        {"cstrikes", "cstrikes", 10101, Kind::Default},
    };
    for (const DirCase& c : cases) {
        SCOPED_TRACE(c.engineDir);
        Select(c.engineDir);
        // Stops here on null, since comparing a std::string with a null pointer is undefined.
        ASSERT_NE(nullptr, g_GameDir);
        EXPECT_EQ(c.gameDir, g_GameDir);
        EXPECT_EQ(c.modId, g_ModId);
        EXPECT_TRUE(HandlerIs(c.kind, g_ModHandler));
    }
    // One engine call per selection: no row may reuse the directory of the row before.
    EXPECT_EQ(static_cast<int>(sizeof(cases) / sizeof(cases[0])), engine.CountCalls("GetGameDir"));
}

// The limit applies to the name, not to the path. Cutting the 2000 character path first would lose
// the slash and with it "cstrike".
TEST_F(ModSelect, OverlongTextsAreCutTo255Characters) {
    const std::string longName(300, 'n');
    Select(longName);
    EXPECT_EQ(std::string(255, 'n'), g_GameDir);
    EXPECT_EQ(10101, g_ModId);

    // A text far beyond 256 bytes still lands in the engine buffer; only the
    // name after its last slash counts.
    Select(std::string(2000, 'p') + "/cstrike");
    EXPECT_STREQ("cstrike", g_GameDir);
    EXPECT_EQ(1, g_ModId);

    Select(std::string(1000, 'p') + "/" + std::string(400, 'q'));
    EXPECT_EQ(std::string(255, 'q'), g_GameDir);
}

struct CreateCase {
    int32_t modId;
    Kind kind;
};

// Ids without a class of their own, such as 0, -1 and 6, get the default handler and not null.
TEST_F(ModSelect, CreateModHandlerPerModId) {
    const CreateCase cases[] = {
        {1, Kind::CounterStrike}, {2, Kind::TFC},     {3, Kind::DOD},     {4, Kind::Default},
        {5, Kind::NS},            {10101, Kind::Default}, {0, Kind::Default}, {-1, Kind::Default},
        {6, Kind::Default},
    };
    for (const CreateCase& c : cases) {
        CBaseMODHandler* handler = CreateModHandler(c.modId);
        EXPECT_TRUE(HandlerIs(c.kind, handler)) << c.modId;
        ReplaceModHandler(handler);  // the fixture releases the last one
    }
    ReplaceModHandler(CreateCtfModHandler());
    EXPECT_TRUE(HandlerIs(Kind::CaptureTheFlag, g_ModHandler));
}

TEST_F(ModSelect, ReplaceAndDestroy) {
    ReplaceModHandler(CreateModHandler(1));
    CBaseMODHandler* first = g_ModHandler;
    ASSERT_NE(nullptr, first);
    ReplaceModHandler(nullptr);  // a failed creation leaves no handler
    EXPECT_EQ(nullptr, g_ModHandler);
    ReplaceModHandler(CreateModHandler(2));
    EXPECT_TRUE(HandlerIs(Kind::TFC, g_ModHandler));
    // Destroying also clears the pointer, which is what lets the second call find nothing to
    // release.
    DestroyModHandler();
    EXPECT_EQ(nullptr, g_ModHandler);
    DestroyModHandler();  // twice is harmless
    EXPECT_EQ(nullptr, g_ModHandler);
}

}  // namespace
