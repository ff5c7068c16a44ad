// A real engine reads through the entity of SetModel, SetSize and SetOrigin
// at once; the simulated one records such a call with a null entity as an
// engine error, so a plug-in test sees what would have crashed a server.
#include <gtest/gtest.h>

#include <string>

#include "server.h"

namespace {

TEST(HostNullEntity, PlacementCallsWithANullEntityAreEngineErrors) {
    host::Server server;
    const enginefuncs_t& engine = server.engine().table();
    server.LoadMap("null_entity");
    const Vector zero;
    engine.pfnSetModel(nullptr, "models/player.mdl");
    engine.pfnSetSize(nullptr, zero, zero);
    engine.pfnSetOrigin(nullptr, zero);

    const auto& errors = server.engine().errors();
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "SetModel: null entity");
    EXPECT_EQ(errors[1], "SetSize: null entity");
    EXPECT_EQ(errors[2], "SetOrigin: null entity");

    // With an entity nothing is recorded.
    server.engine().ClearErrors();
    engine.pfnSetOrigin(server.Entity(0), zero);
    EXPECT_TRUE(server.engine().errors().empty());
}

// Each error is told apart by whose call made it: a test's (or the
// plug-in's) direct call, or the game's call through Metamod.
TEST(HostNullEntity, EachErrorKeepsItsCaller) {
    host::Server server;
    server.LoadMap("null_entity");
    const Vector zero;
    server.engine().table().pfnSetOrigin(nullptr, zero);
    server.metamod().CallEngine<&enginefuncs_t::pfnSetOrigin>(static_cast<edict_t*>(nullptr),
                                                              static_cast<const float*>(zero));
    ASSERT_EQ(server.engine().error_callers().size(), 2u);
    EXPECT_EQ(server.engine().error_callers()[0], host::Caller::kPlugin);
    EXPECT_EQ(server.engine().error_callers()[1], host::Caller::kGame);
    server.engine().ClearErrors();
    EXPECT_TRUE(server.engine().error_callers().empty());
}

}  // namespace
