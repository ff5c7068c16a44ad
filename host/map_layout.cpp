/*
 * Builds a map description by chained calls. Each builder method appends to a list and returns the
 * same layout, so call order is the order in which walls, keys and entities are read back.
 */
#include "map_layout.h"

#include <cstdio>

namespace host {

// The first "classname" wins; without one the result is an empty string.
std::string MapEntity::ClassName() const {
    for (const auto& kv : keys)
        if (kv.first == "classname")
            return kv.second;
    return std::string();
}

MapLayout& MapLayout::WorldKey(const std::string& key, const std::string& value) {
    worldKeys_.emplace_back(key, value);
    return *this;
}

MapLayout& MapLayout::Wall(const Vector& mins, const Vector& maxs) {
    walls_.push_back({mins, maxs});
    return *this;
}

MapLayout& MapLayout::Brush(const std::string& className, const Vector& mins, const Vector& maxs, int rendermode,
                        float renderamt, const KeyValues& extra) {
    MapEntity e;
    e.brush = true;
    e.box = {mins, maxs};
    char amt[32];
    // "%g" drops trailing zeros: a renderamt of 100 is stored as "100", not "100.000000".
    std::snprintf(amt, sizeof(amt), "%g", renderamt);
    e.keys = {{"classname", className}, {"rendermode", std::to_string(rendermode)}, {"renderamt", amt}};
    // Extra keys go last, so ClassName still finds the className given here if extra repeats that
    // key.
    e.keys.insert(e.keys.end(), extra.begin(), extra.end());
    entities_.push_back(e);
    return *this;
}

MapLayout& MapLayout::Window(const Vector& mins, const Vector& maxs, int rendermode, float renderamt) {
    return Brush("func_wall", mins, maxs, rendermode, renderamt);
}

MapLayout& MapLayout::Entity(const KeyValues& keys) {
    MapEntity e;
    e.keys = keys;
    entities_.push_back(e);
    return *this;
}

}  // namespace host
