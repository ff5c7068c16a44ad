// The shipped sample configuration, loaded the way a server loads it.
#include <gtest/gtest.h>

#include <string>

#include "profile_test_support.h"

namespace {

using profile_test::Describe;
using profile_test::Profile;
using profile_test::ProfileFixture;

class SampleIni : public ProfileFixture {
protected:
    // The directory is set first, because WriteConfig builds its path from it. A failed ASSERT
    // leaves only this helper, and the calling test goes on.
    void LoadSampleAs(const std::string& gameDir) {
        SetGameDir(gameDir);
        const std::string sample = profile_test::ReadAll(std::string(EMBERLINE_SOURCE_DIR) + "/dist/emberline_mm.ini");
        ASSERT_FALSE(sample.empty());
        WriteConfig(sample);
        // Some tests load several times, so old alerts must go before the count of two below.
        Alerts().clear();
        Load();
        // One alert names the file and one gives the outcome; the ASSERT also guards the index 1
        // below.
        ASSERT_EQ(2u, Alerts().size());
        EXPECT_EQ("Successed!\n", Alerts()[1]);
        EXPECT_FALSE(g_AmmoIdIsFlag);
    }

    int EnabledCount() const {
        int count = 0;
        for (const WeaponProfile& p : g_WeaponProfiles)
            count += p.enabled ? 1 : 0;
        return count;
    }

    void ExpectDisabled(std::initializer_list<int> ids) {
        for (int id : ids)
            EXPECT_FALSE(g_WeaponProfiles[id].enabled) << "weapon " << id;
    }
};

// Expected values follow Profile's order: colour, right, up, forward, width, attachment. The M4A1
// thus has up -4, forward 16 and width 14.
TEST_F(SampleIni, CounterStrike) {
    LoadSampleAs("cstrike");
    EXPECT_EQ(Describe(Profile(true, 255, 0, 0, 6, -4, 16, 14, -1)), Describe(g_WeaponProfiles[22]));  // M4A1
    EXPECT_EQ(Describe(Profile(true, 255, 0, 0, 6, -4, 16, 14, -1)), Describe(g_WeaponProfiles[28]));  // AK-47
    EXPECT_EQ(Describe(Profile(true, 1, 255, 0, 6, -4, 24, 10, -1)), Describe(g_WeaponProfiles[18]));  // AWP
    EXPECT_EQ(Describe(Profile(true, 1, 64, 255, 6, -4, 16, 14, -1)), Describe(g_WeaponProfiles[30]));  // P90
    EXPECT_EQ(Describe(Profile(true, 255, 0, 0, 6, -4, 16, 12, -1)), Describe(g_WeaponProfiles[16]));  // USP
    // Grenades, the bomb and the knife get none; 2 is no weapon.
    ExpectDisabled({0, 2, 4, 6, 9, 25, 29, 31});
    // The count catches a weapon enabled by mistake that the list above does not name.
    EXPECT_EQ(24, EnabledCount());
}

TEST_F(SampleIni, HalfLifeAndItsRelatives) {
    // The three directories must give the same profiles; the trace names the one that failed.
    for (const char* dir : {"valve", "gearbox", "ag"}) {
        SCOPED_TRACE(dir);
        LoadSampleAs(dir);
        EXPECT_EQ(Describe(Profile(true, 255, 0, 0, 6, -5, 16, 12, -1)), Describe(g_WeaponProfiles[2]));  // 9mm
        EXPECT_EQ(Describe(Profile(true, 1, 255, 0, 6, -5, 20, 10, -1)), Describe(g_WeaponProfiles[6]));  // crossbow
        EXPECT_TRUE(g_WeaponProfiles[24].enabled);  // Opposing Force sniper rifle
        ExpectDisabled({0, 1, 5, 12, 13, 14, 15, 16, 18, 21, 25, 26});
    }
}

// The same id is a different weapon in each game, and the loads follow one another on the same
// table. Weapon 5 is on for dod and must be off again for ns, which shows that nothing carries
// over from the earlier game.
TEST_F(SampleIni, TeamFortressDayOfDefeatAndNaturalSelection) {
    LoadSampleAs("tfc");
    EXPECT_EQ(Describe(Profile(true, 1, 255, 0, 6, -5, 24, 10, -1)), Describe(g_WeaponProfiles[6]));  // sniper rifle
    ExpectDisabled({1, 2, 3, 4, 5, 16, 23});

    LoadSampleAs("dod");
    EXPECT_EQ(Describe(Profile(true, 255, 160, 0, 6, -2, 18, 18, -1)), Describe(g_WeaponProfiles[29]));  // bazooka
    EXPECT_EQ(Describe(Profile(true, 255, 0, 0, 6, -4, 18, 14, -1)), Describe(g_WeaponProfiles[5]));     // Garand
    ExpectDisabled({1, 2, 13, 14, 15, 16, 19});

    LoadSampleAs("ns");
    EXPECT_EQ(Describe(Profile(true, 1, 160, 255, 6, -5, 16, 14, -1)), Describe(g_WeaponProfiles[15]));  // LMG
    EXPECT_EQ(Describe(Profile(true, 255, 128, 1, 6, -5, 16, 16, -1)), Describe(g_WeaponProfiles[20]));  // GL
    ExpectDisabled({1, 2, 5, 12, 13, 18, 19, 28});
    // With only five weapons enabled, any left over from the two earlier loads would raise the
    // count.
    EXPECT_EQ(5, EnabledCount());
}

}  // namespace
