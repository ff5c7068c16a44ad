// The standard server the benchmarks, the instruction counts and the
// allocation test run on: the built plug-in in the simulated server with the
// sample INI, 32 human players in two sides, each holding a weapon with a
// laser and aiming at a far wall, and 256 entities packed for each of the 32
// viewers (the players, their 64 laser entities and 160 map entities, 40 of
// them brush entities that every trace has to consider). The same shape runs
// under two mods that tell sides apart in different ways: Day of Defeat by
// team number, Counter-Strike by the name of the player model.
#pragma once

#include <string>

#include "server.h"
#include "server_folder.h"

namespace bench {

constexpr int kPlayers = 32;
constexpr int kPackedPerViewer = 256;
constexpr float kWallX = 2000.0f;

struct StandardMod {
    const char* gameDir;      // also the sample INI's section
    const char* map;
    int laserWeapon;          // a weapon of that section with a laser
    const char* laserName;
    const char* sideRule;     // how the mod tells the sides apart, for labels
    // The player models of each side, handed out in turn; side 0 is team 1.
    const char* models[2][4];
};

// Counter-Strike's sides come from the models alone: the team numbers of
// the players are set as well, but the mod's rule never reads them.
extern const StandardMod kCounterStrike;
extern const StandardMod kDayOfDefeat;
// Both, in the order the benchmarks run them.
extern const StandardMod* const kStandardMods[2];
// The mod of a game folder name, or null.
const StandardMod* FindStandardMod(const std::string& gameDir);

class StandardServer {
public:
    // `plugin`: the library loaded, the built plug-in unless another is named.
    explicit StandardServer(const StandardMod& mod, std::string plugin = host::BuiltPluginPath());
    StandardServer(const StandardServer&) = delete;
    StandardServer& operator=(const StandardServer&) = delete;

    // Loads the plug-in, the map and the players and runs frames until every
    // player's beam and dot exist. False with a reason otherwise.
    bool Start(std::string* error);

    const StandardMod& mod() const { return mod_; }
    host::Server& server() { return server_; }
    // The sample INI as the plug-in reads it, relative to the working folder.
    std::string IniPath() const { return std::string(mod_.gameDir) + "/addons/emberline/emberline_mm.ini"; }

    // Player `index`'s beam and dot, found among the engine's entities. Odd
    // and even players are on opposite sides: 1 and 3 are teammates, 2 is
    // their enemy.
    edict_t* Beam(int index) const { return beams_[index]; }
    edict_t* Dot(int index) const { return dots_[index]; }
    // A packed entity that is neither a player nor a laser.
    edict_t* Scenery() { return server_.Entity(scenery_); }

private:
    bool FindLasers(std::string* error);

    const StandardMod& mod_;
    std::string plugin_;
    // Made first: the server's working folder with the game folder inside.
    host::ServerFolder folder_;
    host::Server server_;
    edict_t* beams_[kPlayers + 1] = {};
    edict_t* dots_[kPlayers + 1] = {};
    int scenery_ = 0;
};

}  // namespace bench
