/*
 * Checks the cvar table, the conversions that turn cvar values into switches, whole numbers and
 * limits, and the start values of the settings. The conversion tests each walk a table of inputs
 * and expected results, and name the input on failure so the row can be found. Shared state is
 * written by the reset test alone, which overwrites g_Settings and copies the old contents back at
 * its end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "config/settings.h"

namespace {

struct CvarRow {
    const char* name;
    const char* defaultString;
    int flags;
};

TEST(CvarTable, HoldsTheCvarsInOrderThenAnEndRecord) {
    // Sized by kCvarCount, so a surplus row does not compile. A cvar added to the table without a
    // row here leaves a null expected name at the end, which fails the name comparison.
    const CvarRow expected[kCvarCount] = {
        {"emberline_on", "1", 8},
        {"emberline_fix_own_position", "1", 8},
        {"emberline_enemysees", "0", 8},
        {"emberline_beam", "1", 8},
        {"emberline_beamsize", "1", 8},
        {"emberline_show_own_beam", "0", 8},
        {"emberline_dot", "1", 8},
        {"emberline_dotsize", "0.5", 8},
        {"emberline_show_own_dot", "1", 8},
        {"emberline_debug", "0", 8},
        {"emberline_allowsetoff", "1", 8},
        {"emberline_hidingbeams", "Hiding emberlines (other people still can see your beam)", 136},
        {"emberline_showingbeams", "Showing emberlines", 136},
        {"emberline_version", "3.10", 12},
        {"emberline_laser_default", "1", 8},
        {"emberline_remember", "0", 8},
        {"emberline_players_file", "addons/emberline/emberline_players.txt", 136},
        {"emberline_maxdistance", "0", 8},
        {"emberline_move_threshold", "0.05", 8},
    };
    for (int i = 0; i < kCvarCount; ++i) {
        SCOPED_TRACE(expected[i].name);
        // A null name before kCvarCount would end registration early, so the test stops here
        // instead of comparing further rows.
        ASSERT_NE(nullptr, g_Cvars[i].name);
        EXPECT_STREQ(expected[i].name, g_Cvars[i].name);
        EXPECT_STREQ(expected[i].defaultString, g_Cvars[i].string);
        EXPECT_EQ(expected[i].flags, g_Cvars[i].flags);
    }
    // Registration stops at the first record without a name.
    const cvar_t& end = g_Cvars[kCvarCount];
    // The table holds kCvarCount + 1 records, and this last one must be blank in all its fields.
    EXPECT_EQ(nullptr, end.name);
    EXPECT_EQ(nullptr, end.string);
    EXPECT_EQ(0, end.flags);
    EXPECT_EQ(0.0f, end.value);
    EXPECT_EQ(nullptr, end.next);
}

struct SwitchCase {
    float value;
    bool on;
};

// The rows tell truncation from its lookalikes: rounding would switch 0.9 on, and a plain test for
// nonzero would switch on 0.5 and -1. Converting NaN or 3e9 straight to int32 is undefined in C++,
// so those results need handling of their own.
TEST(SwitchIsOn, TruncatesTowardZeroAndAsksForMoreThanZero) {
    const float inf = std::numeric_limits<float>::infinity();
    const SwitchCase cases[] = {
        {0.0f, false},
        {-0.0f, false},
        {0.5f, false},
        {0.9f, false},
        {0.99999994f, false},  // the largest float below 1
        {1.0f, true},
        {1.5f, true},
        {2.0f, true},
        {-1.0f, false},
        {-0.5f, false},
        {-1.5f, false},
        {3e9f, true},   // beyond int32: saturates, still on
        {-3e9f, false},
        {std::numeric_limits<float>::max(), true},
        {-std::numeric_limits<float>::max(), false},
        {inf, true},
        {-inf, false},
        {std::numeric_limits<float>::quiet_NaN(), false},
        {-std::numeric_limits<float>::quiet_NaN(), false},
        {std::numeric_limits<float>::denorm_min(), false},
    };
    for (const SwitchCase& c : cases)
        EXPECT_EQ(c.on, SwitchIsOn(c.value)) << "value " << c.value;
}

struct TruncateCase {
    // A double, because a float cannot hold the values next to the int32 limits: just below
    // 2147483648 floats lie 128 apart, so 2147483646.9 would become 2147483648.
    double value;
    int32_t expected;
};

TEST(TruncateToInt, TruncatesTowardZeroAndSaturates) {
    const double inf = std::numeric_limits<double>::infinity();
    const TruncateCase cases[] = {
        {0.0, 0},
        {2.9, 2},
        {-1.5, -1},
        {-0.9, 0},
        {0.5, 0},
        {2147483646.9, 2147483646},
        {2147483647.0, INT32_MAX},
        {2147483647.9, INT32_MAX},
        {2147483648.0, INT32_MAX},
        {1e10, INT32_MAX},
        {-2147483647.9, -2147483647},
        {-2147483648.0, INT32_MIN},
        {-2147483648.9, INT32_MIN},
        {-1e10, INT32_MIN},
        {std::numeric_limits<double>::max(), INT32_MAX},
        {-std::numeric_limits<double>::max(), INT32_MIN},
        {inf, INT32_MAX},
        {-inf, INT32_MIN},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const TruncateCase& c : cases)
        EXPECT_EQ(c.expected, TruncateToInt(c.value)) << "value " << c.value;
}

// A reach is kept as given when above 0; anything else means no limit.
TEST(DistanceLimit, KeepsAPositiveReachAndReadsEverythingElseAsNoLimit) {
    const float inf = std::numeric_limits<float>::infinity();
    // The 1e-30 row shows that there is no lower cut-off, and infinity is kept as a reach of its
    // own.
    const struct {
        float value;
        float limit;
    } cases[] = {
        {0.0f, 0.0f},   {1500.5f, 1500.5f}, {1e-30f, 1e-30f}, {inf, inf},
        {-1.0f, 0.0f},  {-0.0f, 0.0f},      {-inf, 0.0f},     {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const auto& c : cases) {
        const float limit = DistanceLimit(c.value);
        // Compares bytes because -0.0f == 0.0f holds: only the bit pattern shows that a negative
        // zero came back as plain zero.
        EXPECT_EQ(0, std::memcmp(&limit, &c.limit, sizeof(float))) << "value " << c.value << " gives " << limit;
    }
}

TEST(ResetSettingsToStartValues, GivesTheStartValuesNotTheCvarDefaults) {
    const LaserSettings saved = g_Settings;
    // Each field starts at the opposite of what the reset must give: zeroing covers those expected
    // to be true or 1, and the lines below set those expected to be false or 0. A field the reset
    // forgets therefore fails its check.
    memset(&g_Settings, 0, sizeof(g_Settings));
    g_Settings.enemySees = true;
    g_Settings.showOwnBeam = true;
    g_Settings.debugLevel = 7;
    g_Settings.dotSize = 0.5f;
    g_Settings.maxDistance = 300.0f;
    g_Settings.limitDistance = true;

    ResetSettingsToStartValues();

    EXPECT_EQ(1.0f, g_Settings.beamSize);
    // The cvar's default is 0.5; until the first poll the dot is full size.
    EXPECT_EQ(1.0f, g_Settings.dotSize);
    EXPECT_TRUE(g_Settings.lasersOn);
    EXPECT_TRUE(g_Settings.beamOn);
    EXPECT_TRUE(g_Settings.dotOn);
    EXPECT_TRUE(g_Settings.allowSetOff);
    EXPECT_TRUE(g_Settings.showOwnDot);
    EXPECT_TRUE(g_Settings.fixOwnPosition);
    EXPECT_FALSE(g_Settings.enemySees);
    EXPECT_FALSE(g_Settings.showOwnBeam);
    EXPECT_EQ(0, g_Settings.debugLevel);
    EXPECT_EQ(0.0f, g_Settings.maxDistance);
    EXPECT_FALSE(g_Settings.limitDistance);
    // Reached even after a failure, since the checks above are EXPECTs. An ASSERT would return
    // early and leave the changed settings to later tests.
    g_Settings = saved;
}

}  // namespace

struct MoveLimitCase {
    float degrees;
    float limit;  // the squared sine the packing compares against
};

// For 30 degrees the sine is 0.5 and its square 0.25. At 100 degrees the plain square would be
// about 0.97, so the expected 1 shows that angles above 90 are held at the right angle's value.
TEST(MoveLimitOf, IsTheSquaredSineAndNothingForNoAngle) {
    const float inf = std::numeric_limits<float>::infinity();
    const MoveLimitCase cases[] = {
        {0.0f, 0.0f},
        {-0.05f, 0.0f},
        {-inf, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {0.05f, 7.6154e-7f},  // a pixel: sin 0.05 degrees is 0.00087266
        {30.0f, 0.25f},
        {90.0f, 1.0f},
        {100.0f, 1.0f},  // past a right angle the sine would shrink again
        {inf, 1.0f},
    };
    for (const MoveLimitCase& c : cases) {
        SCOPED_TRACE(c.degrees);
        // The tolerance scales with the expected value. A fixed 1e-4 would accept 0 for the 0.05
        // degree row, while here the rows expecting 0 must match exactly.
        EXPECT_NEAR(MoveLimitOf(c.degrees), c.limit, c.limit * 1e-4f);
    }
}
