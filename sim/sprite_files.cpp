/*
 * Tests each sprite path the plug-in uses under a given folder and collects the misses; a lookup
 * error counts as a miss.
 */
#include "sprite_files.h"

#include <filesystem>
#include <system_error>

namespace sim {

std::vector<std::string> MissingSprites(const std::string& gameFolder) {
    std::vector<std::string> missing;
    for (const char* sprite : {kBeamSprite, kDotSprite}) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(std::filesystem::path(gameFolder) / sprite, ec))
            missing.push_back(sprite);
    }
    return missing;
}

}  // namespace sim
