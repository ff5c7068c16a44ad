// The table of remembered choices as the players file writes it, for the
// tests of the table and of the file.
#pragma once

#include <string>
#include <vector>

#include "config/player_memory.h"

namespace player_test {

// The table as lines of the file, the one seen longest ago first.
inline std::vector<std::string> TableLines() {
    std::vector<std::string> lines;
    EachRememberedChoice(
        [](void* context, const char* authId, const RememberedChoice& c) {
            static_cast<std::vector<std::string>*>(context)->push_back(
                std::string(authId) + (c.laserAllowed ? " on" : " off") + (c.showLasers ? " show" : " hide"));
        },
        &lines);
    return lines;
}

}  // namespace player_test
