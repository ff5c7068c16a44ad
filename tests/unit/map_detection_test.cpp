/*
 * Drives the map key and map end hooks on the fake engine and checks what they leave in
 * g_TfDetectEntity, g_TeamAllies, g_CtfMode and g_ModHandler. StartMod picks a mod, Key sends one
 * entity key through KeyValue, and Deactivate ends the map; the last two return the result code
 * the hook wrote. Order matters: a team mask counts only after the same entity has sent its
 * classname. The fixture clears the detected state before each test, but StartMod does not, so it
 * carries over when a test changes mods midway.
 */
#include <gtest/gtest.h>

#include <climits>

#include "mod_test_support.h"
#include "platform/hooks.h"

namespace {

using mod_test::IsA;

class MapDetection : public mod_test::ModFixture {
protected:
    // The id and the handler are set together because map end builds its new handler from g_ModId;
    // if they differed, Deactivate would switch the mod.
    void StartMod(int32_t modId) {
        g_ModId = modId;
        ReplaceModHandler(CreateModHandler(modId));
    }

    // Passes one key/value of entity k through the hook; returns the result code.
    META_RES Key(int k, const char* key, const char* value) {
        // The hook takes writable char pointers, so the texts are copied into locals that live
        // until the call returns. Taking the address of element 0 is valid for an empty string
        // too: it points at the terminator.
        char className[] = "";
        std::string keyText = key;
        std::string valueText = value;
        KeyValueData data = {className, &keyText[0], &valueText[0], 0};
        // Cleared first, so a hook that sets no result shows up as MRES_UNSET and not as the
        // result of an earlier call.
        engine.meta.mres = MRES_UNSET;
        KeyValue(Entity(k), &data);
        EXPECT_EQ(0, data.fHandled) << "the hook never marks a key handled";
        return engine.meta.mres;
    }

    META_RES Deactivate() {
        engine.meta.mres = MRES_UNSET;
        ServerDeactivate();
        return engine.meta.mres;
    }
};

TEST_F(MapDetection, TeamFortressAlliancesComeFromTheFirstInfoTfDetect) {
    StartMod(2);
    EXPECT_EQ(MRES_HANDLED, Key(1, "team1_allies", "8"));  // before the classname: not seen
    EXPECT_EQ(MRES_HANDLED, Key(1, "classname", "info_tfdetect"));
    EXPECT_EQ(Entity(1), g_TfDetectEntity);
    // Bit team - 1 stands for a team, so 4 is bit 2 and makes team 3 an ally of team 1.
    EXPECT_EQ(MRES_HANDLED, Key(1, "team1_allies", "4"));
    EXPECT_EQ(MRES_HANDLED, Key(1, "TEAM2_ALLIES", "1"));
    EXPECT_EQ(MRES_HANDLED, Key(1, "Team4_Allies", "-1"));
    EXPECT_EQ(MRES_HANDLED, Key(1, "team5_allies", "7"));  // no such team: nothing
    EXPECT_EQ(MRES_HANDLED, Key(1, "classname", "info_tfdetect"));

    // A second detect entity is ignored, keys and all.
    EXPECT_EQ(MRES_HANDLED, Key(2, "classname", "info_tfdetect"));
    EXPECT_EQ(MRES_HANDLED, Key(2, "team3_allies", "2"));
    EXPECT_EQ(Entity(1), g_TfDetectEntity);

    // 4 and not 8: the key sent before the classname left no trace.
    EXPECT_EQ(4, g_TeamAllies[0]);
    EXPECT_EQ(1, g_TeamAllies[1]);
    EXPECT_EQ(0, g_TeamAllies[2]);
    EXPECT_EQ(-1, g_TeamAllies[3]);

    // The order of the two players matters: team 1 counts team 3, not the reverse.
    ASSERT_NE(nullptr, g_ModHandler);
    EXPECT_TRUE(g_ModHandler->IsTeammate(Player(3, 1), Player(4, 3)));
    EXPECT_FALSE(g_ModHandler->IsTeammate(Player(4, 3), Player(3, 1)));
}

TEST_F(MapDetection, DetectEntityNeedsTheExactLowerCaseClassname) {
    StartMod(2);
    // Each entity misses in one way: case of the value, case of the key, a trailing space. The
    // teamN_allies keys, by contrast, match in any case.
    Key(1, "classname", "INFO_TFDETECT");
    Key(2, "Classname", "info_tfdetect");
    Key(3, "classname", "info_tfdetect ");
    EXPECT_EQ(nullptr, g_TfDetectEntity);
    Key(4, "classname", "info_tfdetect");
    EXPECT_EQ(Entity(4), g_TfDetectEntity);
}

struct MaskCase {
    const char* text;
    int32_t mask;
};

// Reading stops at the first character that is no decimal digit, so "12abc" gives 12 and "0x1F"
// gives 0. Text without a leading number gives 0, and values out of range stop at the int32_t
// limits.
TEST_F(MapDetection, MaskValuesReadAsDecimalIntegers) {
    const MaskCase cases[] = {
        {"4", 4},          {"+5", 5},        {"-3", -3},        {"12abc", 12},   {"abc", 0},
        {"", 0},           {"0x1F", 0},      {"2147483647", INT32_MAX},          {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},         {"-2147483648", INT32_MIN},
    };
    StartMod(2);
    Key(1, "classname", "info_tfdetect");
    for (const MaskCase& c : cases) {
        // 77 is no expected result, so a key that was dropped cannot pass for one that was read as
        // 0.
        g_TeamAllies[2] = 77;
        Key(1, "team3_allies", c.text);
        EXPECT_EQ(c.mask, g_TeamAllies[2]) << "'" << c.text << "'";
    }
}

TEST_F(MapDetection, OtherModsIgnoreTheDetectEntity) {
    for (int32_t mod : {1, 3, 4, 5, 10101}) {
        StartMod(mod);
        Key(1, "classname", "info_tfdetect");
        Key(1, "team1_allies", "2");
        EXPECT_EQ(nullptr, g_TfDetectEntity) << mod;
        EXPECT_EQ(0, g_TeamAllies[0]) << mod;
    }
}

TEST_F(MapDetection, MapEndForgetsTheEntityButKeepsTheMasks) {
    StartMod(2);
    Key(1, "classname", "info_tfdetect");
    Key(1, "team2_allies", "5");
    EXPECT_EQ(MRES_HANDLED, Deactivate());
    EXPECT_EQ(nullptr, g_TfDetectEntity);
    EXPECT_EQ(5, g_TeamAllies[1]);
    // Still the Team Fortress class, since g_ModId stays 2 across the map end.
    EXPECT_TRUE(IsA<CMOD_TFC>(g_ModHandler));

    // The next map's detect entity may be a different one.
    Key(2, "classname", "info_tfdetect");
    EXPECT_EQ(Entity(2), g_TfDetectEntity);
}

TEST_F(MapDetection, CaptureTheFlagOnOpposingForce) {
    StartMod(4);
    EXPECT_TRUE(IsA<CMODDefault>(g_ModHandler));
    EXPECT_EQ(MRES_HANDLED, Key(1, "defaultctf", "0"));
    EXPECT_FALSE(g_CtfMode);
    // The value is compared as text with "1". Read as numbers, "1.0" and " 1" would both turn the
    // mode on.
    Key(1, "defaultctf", "1.0");
    Key(1, "defaultctf", " 1");
    Key(1, "defaultctf", "");
    EXPECT_FALSE(g_CtfMode);
    EXPECT_TRUE(IsA<CMODDefault>(g_ModHandler));

    EXPECT_EQ(MRES_HANDLED, Key(3, "DefaultCTF", "1"));  // any entity, key in any case
    EXPECT_TRUE(g_CtfMode);
    EXPECT_TRUE(IsA<CMOD_OP4CTF>(g_ModHandler));
    // cl_suit is side 1 and barney side 2, so the capture the flag handler parts them; the default
    // handler below accepts the same pair.
    EXPECT_FALSE(g_ModHandler->IsTeammate(Player(1, 0, "cl_suit"), Player(2, 0, "barney")));

    // Once per map: a second key leaves the handler as it is.
    CBaseMODHandler* ctf = g_ModHandler;
    Key(2, "defaultctf", "1");
    EXPECT_EQ(ctf, g_ModHandler);

    // Until the map ends.
    EXPECT_EQ(MRES_HANDLED, Deactivate());
    EXPECT_FALSE(g_CtfMode);
    EXPECT_TRUE(IsA<CMODDefault>(g_ModHandler));
    EXPECT_TRUE(g_ModHandler->IsTeammate(Player(1, 0, "cl_suit"), Player(2, 0, "barney")));
}

TEST_F(MapDetection, CaptureTheFlagKeyIsIgnoredUnderOtherMods) {
    for (int32_t mod : {1, 2, 3, 5, 10101}) {
        StartMod(mod);
        CBaseMODHandler* handler = g_ModHandler;
        EXPECT_EQ(MRES_HANDLED, Key(1, "defaultctf", "1"));
        EXPECT_FALSE(g_CtfMode) << mod;
        EXPECT_EQ(handler, g_ModHandler) << mod;
    }
}

TEST_F(MapDetection, MapEndMakesAFreshHandlerEvenWhenThereWasNone) {
    g_ModId = 1;
    // With no handler in place, map end has only g_ModId to go by.
    ReplaceModHandler(nullptr);
    EXPECT_EQ(MRES_HANDLED, Deactivate());
    EXPECT_TRUE(IsA<CMOD_CounterStrike>(g_ModHandler));
}

TEST_F(MapDetection, KeyValueWithoutTextsIsPassedOn) {
    StartMod(2);
    engine.meta.mres = MRES_UNSET;
    KeyValue(Entity(1), nullptr);
    EXPECT_EQ(MRES_HANDLED, engine.meta.mres);

    // Here the structure exists but its texts are null, so the hook has to test the pointers
    // before it compares any text.
    KeyValueData data = {nullptr, nullptr, nullptr, 0};
    engine.meta.mres = MRES_UNSET;
    KeyValue(Entity(1), &data);
    EXPECT_EQ(MRES_HANDLED, engine.meta.mres);
    EXPECT_EQ(nullptr, g_TfDetectEntity);
}

TEST_F(MapDetection, OutsideMultiplayerNothingChanges) {
    // A deathmatch value of 0 means no multiplayer game; both hooks then answer MRES_IGNORED and
    // leave the state alone.
    engine.globals.deathmatch = 0.0f;
    StartMod(2);
    EXPECT_EQ(MRES_IGNORED, Key(1, "classname", "info_tfdetect"));
    EXPECT_EQ(nullptr, g_TfDetectEntity);

    // Set by hand because the hook would not do it here. Without a known detect entity the mask
    // key would be dropped anyway, and the check would prove nothing.
    g_TfDetectEntity = Entity(1);
    EXPECT_EQ(MRES_IGNORED, Key(1, "team1_allies", "4"));
    EXPECT_EQ(0, g_TeamAllies[0]);

    StartMod(4);
    EXPECT_EQ(MRES_IGNORED, Key(1, "defaultctf", "1"));
    EXPECT_FALSE(g_CtfMode);
    EXPECT_TRUE(IsA<CMODDefault>(g_ModHandler));

    // Also forced, so that a map end that did its usual reset would be noticed.
    g_CtfMode = true;
    CBaseMODHandler* handler = g_ModHandler;
    EXPECT_EQ(MRES_IGNORED, Deactivate());
    EXPECT_EQ(handler, g_ModHandler);
    EXPECT_TRUE(g_CtfMode);
    EXPECT_EQ(Entity(1), g_TfDetectEntity);
}

}  // namespace
