/*
 * Looks up maps by name and players by index in file order, returning the first match or null.
 */
#include "scenario.h"

namespace sim {

const MapDef* Scenario::FindMap(const std::string& name) const {
    for (const MapDef& map : maps)
        if (map.name == name)
            return &map;
    return nullptr;
}

const PlayerDef* Scenario::FindPlayer(int index) const {
    for (const PlayerDef& player : players)
        if (player.index == index)
            return &player;
    return nullptr;
}

PlayerDef* Scenario::FindPlayer(int index) {
    // This object is non-const, so dropping const is allowed.
    return const_cast<PlayerDef*>(static_cast<const Scenario*>(this)->FindPlayer(index));
}

}  // namespace sim
