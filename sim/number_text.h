// A number as text by a printf format: Fixed("%.1f", 0.4) is "0.4".
#pragma once

#include <cstdio>
#include <string>

namespace sim {

inline std::string Fixed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

}  // namespace sim
