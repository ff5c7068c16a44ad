// A map to load: its name, the world's key/values and brushes, and the
// other entities with their key/values, some of them brush entities.
//   MapLayout("de_dust2")
//       .Wall({100, -500, -500}, {110, 500, 500})
//       .Window({50, -100, -100}, {52, 100, 100}, kRenderTransTexture, 100)
//       .Entity({{"classname", "info_tfdetect"}, {"team1_allies", "4"}});
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "trace_world.h"

namespace host {

using KeyValues = std::vector<std::pair<std::string, std::string>>;

struct MapEntity {
    KeyValues keys;         // passed to KeyValue in this order
    bool brush = false;     // a brush entity: gets the model "*n"
    Box box;                // its bounds in world coordinates
    std::string ClassName() const;
};

class MapLayout {
public:
    explicit MapLayout(std::string name = "de_dust2") : name_(std::move(name)) {}

    // A key/value of the world entity (after "classname" "worldspawn").
    MapLayout& WorldKey(const std::string& key, const std::string& value);
    // A solid world brush.
    MapLayout& Wall(const Vector& mins, const Vector& maxs);
    // A brush entity of the given class with render settings; extra keys
    // follow them.
    MapLayout& Brush(const std::string& className, const Vector& mins, const Vector& maxs, int rendermode,
                   float renderamt, const KeyValues& extra = {});
    // A func_wall drawn see-through (or not, by its settings).
    MapLayout& Window(const Vector& mins, const Vector& maxs, int rendermode, float renderamt);
    // A point entity; "classname" should be among the keys.
    MapLayout& Entity(const KeyValues& keys);

    const std::string& name() const { return name_; }
    const KeyValues& world_keys() const { return worldKeys_; }
    const std::vector<Box>& walls() const { return walls_; }
    const std::vector<MapEntity>& entities() const { return entities_; }

private:
    std::string name_;
    KeyValues worldKeys_;
    std::vector<Box> walls_;
    std::vector<MapEntity> entities_;
};

}  // namespace host
