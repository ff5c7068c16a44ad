// Which of the plug-in's two sprites a game folder lacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sim_test_support.h"
#include "sprite_files.h"

namespace {

namespace fs = std::filesystem;

TEST(MissingSprites, NamesEachSpriteThatIsNoFileUnderTheFolder) {
    const sim_test::ScratchFolder dir;
    const fs::path game = dir / "cstrike";
    fs::create_directories(game / "sprites");
    // The whole vector is compared, so the order counts: the beam sprite before the dot.
    EXPECT_EQ(sim::MissingSprites(game.string()), (std::vector<std::string>{"sprites/laserbeam.spr", "sprites/dot.spr"}));

    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // next check. Four bytes are enough to count as present.
    std::ofstream(game / "sprites" / "laserbeam.spr") << "IDSP";
    fs::create_directories(game / "sprites" / "dot.spr");  // a folder is no sprite
    EXPECT_EQ(sim::MissingSprites(game.string()), (std::vector<std::string>{"sprites/dot.spr"}));

    // The folder has to go first, as a file cannot be created under its name.
    fs::remove(game / "sprites" / "dot.spr");
    std::ofstream(game / "sprites" / "dot.spr") << "IDSP";
    EXPECT_TRUE(sim::MissingSprites(game.string()).empty());
    // A game folder that does not exist lacks both.
    EXPECT_EQ(sim::MissingSprites((dir / "nowhere").string()).size(), 2u);
}

}  // namespace
