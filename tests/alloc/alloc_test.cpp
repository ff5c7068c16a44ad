// No heap allocation in any per-frame or per-entity path: a full server (32
// players with lasers, each a viewer, 256 entities packed for each) runs a
// thousand frames with every allocation of the program counted, the loaded
// plug-in's and the simulated server's alike, under each mod's team rule.
// Only the first frame may allocate (the server's packing lists take their
// size then).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "counting_allocator.h"
#include "standard_server.h"

namespace {

constexpr int kFrames = 1000;

// "0x1234 (plug-in), 0x5678" for the callers counted.
std::string Callers(host::Server& server, const alloc_test::AllocationCount& count) {
    std::string text;
    const uint32_t kept = count.allocations < alloc_test::kCallersKept ? count.allocations : alloc_test::kCallersKept;
    for (uint32_t i = 0; i < kept; ++i) {
        char one[64];
        std::snprintf(one, sizeof(one), "%s%p%s", i ? ", " : "", count.callers[i],
                      server.IsPluginMemory(count.callers[i]) ? " (plug-in)" : "");
        text += one;
    }
    return text;
}

uint32_t PluginCallers(host::Server& server, const alloc_test::AllocationCount& count) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < count.allocations && i < alloc_test::kCallersKept; ++i)
        n += server.IsPluginMemory(count.callers[i]) ? 1 : 0;
    return n;
}

class FullServer : public ::testing::TestWithParam<const bench::StandardMod*> {
protected:
    FullServer() : standard(*GetParam()) {}

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(standard.Start(&error)) << error;
        server().RunFrame();  // the first frame after the start may allocate
    }
    host::Server& server() { return standard.server(); }

    bench::StandardServer standard;
};

TEST_P(FullServer, AThousandFramesAllocateNothing) {
    const size_t entities = server().PackedFor(1).size();
    alloc_test::StartCounting();
    server().RunFrames(kFrames);
    const alloc_test::AllocationCount count = alloc_test::StopCounting();

    EXPECT_EQ(count.allocations, 0u) << "allocated by " << Callers(server(), count);
    EXPECT_EQ(count.frees, 0u);
    // The frames did what a full server does: every laser drawn and packed,
    // the switches polled, nothing refused.
    EXPECT_EQ(entities, static_cast<size_t>(bench::kPackedPerViewer));
    EXPECT_EQ(server().PackedFor(bench::kPlayers).size(), entities);
    EXPECT_EQ(server().EntitiesOfClass("beam").size(), static_cast<size_t>(bench::kPlayers));
    EXPECT_GE(server().engine().calls("pfnCVarGetFloat"), 40u * 11u);
    EXPECT_TRUE(server().engine().errors().empty());
    EXPECT_TRUE(server().metamod().errors().empty());
}

// The count is only worth something if it sees the plug-in: reloading the
// INI allocates inside the plug-in (the INI store keeps its index on the
// heap), and those allocations must show up as the plug-in's.
TEST_P(FullServer, TheCountSeesThePluginsOwnAllocations) {
    alloc_test::StartCounting();
    server().Command("emberline_reload_ini");
    const alloc_test::AllocationCount count = alloc_test::StopCounting();
    EXPECT_GT(count.allocations, 0u);
    EXPECT_GT(PluginCallers(server(), count), 0u) << "allocated by " << Callers(server(), count);
    EXPECT_GT(count.frees, 0u);
}

INSTANTIATE_TEST_SUITE_P(StandardMods, FullServer, ::testing::ValuesIn(bench::kStandardMods),
                         [](const ::testing::TestParamInfo<const bench::StandardMod*>& info) {
                             return std::string(info.param->gameDir);
                         });

}  // namespace
