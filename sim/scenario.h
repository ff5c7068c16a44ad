// A scenario as the parser hands it to the runner: the server's settings,
// the maps with their boxes and entities, the players with their aim paths,
// and the timed events. Plain data; every record keeps the line it came
// from, so that later checks can still point at the file.
#pragma once

#include <string>
#include <vector>

#include "sdk/sdk.h"

namespace sim {

// What a box is drawn as in the picture; walls and floors are solid world
// brushes, windows and brushes are brush entities.
enum class ShapeKind { kWall, kFloor, kWindow, kBrush };

struct KeyValue {
    std::string key;
    std::string value;
};

struct Shape {
    ShapeKind kind = ShapeKind::kWall;
    Vector mins;
    Vector maxs;
    std::string className;  // brush entities only ("func_wall" for a window)
    int rendermode = 0;     // brush entities only
    float renderamt = 0.0f;
    std::vector<KeyValue> extra;  // further key/values of a brush entity
    int line = 0;
};

struct PointEntity {
    std::string className;
    std::vector<KeyValue> keys;  // without "classname"
    int line = 0;
};

struct MapDef {
    std::string name;
    std::vector<KeyValue> worldKeys;
    std::vector<Shape> shapes;
    std::vector<PointEntity> entities;
    int line = 0;
};

// One point of an aim path: the view angles, or a point to look at, from
// this time on (interpolated towards the next key).
struct AimKey {
    double time = 0.0;
    bool lookAt = false;  // a point rather than angles
    float pitch = 0.0f;   // degrees, positive looks down
    float yaw = 0.0f;     // degrees, 0 along +x, 90 along +y
    Vector point;
    int line = 0;
};

// One point of a walk: where the body's centre is at this time. From the
// player's origin at time 0, or from the key before, it walks there in a
// straight line at an even pace.
struct WalkKey {
    double time = 0.0;
    Vector origin;
    int line = 0;
};

struct PlayerDef {
    int index = 0;  // entity index and client slot, 1 to 32
    std::string name;
    bool bot = false;
    int team = 0;                    // entvars_t::team
    std::string model = "gordon";    // the info key "model"
    int weapon = -1;                 // weapon id in hand; -1 none
    Vector origin;                   // the entity's origin; the eye is 28 units above
    std::vector<AimKey> aim;         // sorted by time
    std::vector<WalkKey> walk;       // sorted by time
    int line = 0;
};

enum class EventKind {
    kSay,       // player, text
    kSayTeam,   // player, text
    kWeapon,    // player, number (weapon id)
    kCvar,      // text (name), value
    kCommand,   // text (a server console line)
    kMap,       // text (a map defined in the scenario)
    kDies,      // player
    kRespawns,  // player
    kLeaves,    // player
    kJoins,     // player (joins again after leaving)
    kTeam,      // player, number
    kModel,     // player, text
};

struct Event {
    double time = 0.0;
    EventKind kind = EventKind::kSay;
    int player = 0;
    int number = 0;
    std::string text;
    std::string value;
    int line = 0;
};

// Where the runner puts the scenario's INI inside the server folder: where
// the plug-in looks first, where it looks second, or nowhere.
enum class IniPlace { kAddons, kGameDir, kNone };

struct Scenario {
    std::string file;   // as given, for messages
    std::string title;
    std::string gameDir = "valve";
    std::string iniPath;  // absolute, or empty with IniPlace::kNone
    IniPlace iniPlace = IniPlace::kAddons;
    double duration = 10.0;
    double frametime = 0.01;
    double pictureTime = -1.0;  // < 0: the last frame
    std::vector<KeyValue> cvars;  // set after the plug-in has attached
    std::vector<int> panels;      // viewers drawn in the picture; empty: every human
    std::vector<MapDef> maps;     // the first one is loaded at the start
    std::vector<PlayerDef> players;
    std::vector<Event> events;    // sorted by time, stable

    const MapDef* FindMap(const std::string& name) const;
    const PlayerDef* FindPlayer(int index) const;
    PlayerDef* FindPlayer(int index);
};

}  // namespace sim
