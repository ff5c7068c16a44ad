// Which of the plug-in's two sprites a game folder lacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sprite_files.h"

namespace {

namespace fs = std::filesystem;

TEST(MissingSprites, NamesEachSpriteThatIsNoFileUnderTheFolder) {
    const fs::path game = fs::temp_directory_path() / "emberline-sprites" / "cstrike";
    std::error_code ec;
    fs::remove_all(game.parent_path(), ec);
    fs::create_directories(game / "sprites");
    EXPECT_EQ(sim::MissingSprites(game.string()), (std::vector<std::string>{"sprites/laserbeam.spr", "sprites/dot.spr"}));

    std::ofstream(game / "sprites" / "laserbeam.spr") << "IDSP";
    fs::create_directories(game / "sprites" / "dot.spr");  // a folder is no sprite
    EXPECT_EQ(sim::MissingSprites(game.string()), (std::vector<std::string>{"sprites/dot.spr"}));

    fs::remove(game / "sprites" / "dot.spr");
    std::ofstream(game / "sprites" / "dot.spr") << "IDSP";
    EXPECT_TRUE(sim::MissingSprites(game.string()).empty());
    EXPECT_EQ(sim::MissingSprites((game.parent_path() / "nowhere").string()).size(), 2u);
    fs::remove_all(game.parent_path(), ec);
}

}  // namespace
