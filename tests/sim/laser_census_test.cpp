// Owners of lasers in the awkward cases: two lasers ending on one point, and
// dots without beams.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scenario_parser.h"
#include "scenario_runner.h"
#include "sim_test_support.h"

namespace {

namespace fs = std::filesystem;

class CensusTest : public testing::Test {
protected:
    void SetUp() override {
        // No muzzle offsets: the laser leaves on the eye's own line.
        dir_.Write("flat.ini", "[cstrike]\nDefaultWidth=3\nDefaultColor=255:0:0\n");
        // The gun right of and below the eye, as in the sample INI.
        dir_.Write("offset.ini",
                   "[cstrike]\nDefaultWidth=3\nDefaultColor=255:0:0\nDefaultOffsetRight=6\nDefaultOffsetUp=4\n"
                   "DefaultFlipFlag=1\n");
    }

    sim::RunResult Run(const std::string& ini, const std::string& body) {
        return sim_test::RunText(
            "gamedir cstrike\nini " + ini + "\nduration 1\nmap m\n  wall 300 -500 0 310 500 200\n" + body, dir_);
    }

    sim_test::ScratchFolder dir_;
};

TEST_F(CensusTest, TwoLasersEndingOnOnePointKeepTheirOwners) {
    // The enemy bot stands behind Alice on her line of sight: both dots land
    // on the same point of the wall.
    sim::RunResult r = Run("flat.ini",
        "player 1 Alice model=gign weapon=22 origin=0,0,36\n"
        "bot 2 Dmitri model=leet weapon=22 origin=-100,0,36\n"
        "aim 1 0 yaw 0\naim 2 0 yaw 0\n");
    ASSERT_TRUE(r.error.empty()) << r.error;
    ASSERT_FALSE(r.seconds.empty());
    const sim::ViewerRow& alice = r.seconds.back().viewers.at(0);
    EXPECT_EQ(alice.counts.sent, 1);    // her own dot
    EXPECT_EQ(alice.counts.ownOff, 1);  // her own beam
    EXPECT_EQ(alice.counts.team, 2);    // the enemy's beam and dot
    for (const sim::Laser& l : r.picture.panels.at(0).lasers)
        EXPECT_NE(l.owner, 0);
}

TEST_F(CensusTest, DotsWithoutBeamsBelongToTheLineOfSight) {
    sim::RunResult r = Run("offset.ini",
        "cvar emberline_beam 0\n"
        "player 1 Alice model=gign weapon=22 origin=0,0,36\n"
        "player 2 Carl model=leet weapon=22 origin=0,200,36\n"
        "aim 1 0 point 300 -100 64\naim 2 0 point 300 300 64\n");
    ASSERT_TRUE(r.error.empty()) << r.error;
    const sim::SecondRow& last = r.seconds.back();
    ASSERT_EQ(last.viewers.size(), 2u);
    for (const sim::ViewerRow& v : last.viewers) {
        EXPECT_EQ(v.counts.sent, 1) << v.name;  // the own dot, re-aimed
        EXPECT_EQ(v.counts.reaimed, 1) << v.name;
        EXPECT_EQ(v.counts.team, 1) << v.name;  // the enemy's dot
    }
}

}  // namespace
