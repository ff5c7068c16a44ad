// The standard server the benchmarks and the instruction count run on: the
// built plug-in in the simulated server, Day of Defeat with the sample INI,
// 32 human players in two teams, each holding a weapon with a laser and
// aiming at a far wall, and 256 entities packed for each of the 32 viewers
// (the players, their 64 laser entities and 160 map entities, 40 of them
// brush entities that every trace has to consider).
#pragma once

#include <string>

#include "server.h"
#include "server_folder.h"

namespace bench {

constexpr int kPlayers = 32;
constexpr int kPackedPerViewer = 256;
// The M1 Garand of the sample INI's [dod] section: a red beam 4 wide.
constexpr int kLaserWeapon = 5;
constexpr float kWallX = 2000.0f;

class StandardServer {
public:
    StandardServer();
    StandardServer(const StandardServer&) = delete;
    StandardServer& operator=(const StandardServer&) = delete;

    // Loads the plug-in, the map and the players and runs frames until every
    // player's beam and dot exist. False with a reason otherwise.
    bool Start(std::string* error);

    host::Server& server() { return server_; }
    const host::ServerFolder& folder() const { return folder_; }
    // The sample INI as the plug-in reads it, relative to the working folder.
    std::string IniPath() const { return "dod/addons/emberline/emberline_mm.ini"; }

    edict_t* Player(int index) { return server_.Entity(index); }
    // Player `index`'s beam and dot, found among the engine's entities.
    edict_t* Beam(int index) const { return beams_[index]; }
    edict_t* Dot(int index) const { return dots_[index]; }
    // A packed entity that is neither a player nor a laser.
    edict_t* Scenery() { return server_.Entity(scenery_); }
    int SceneryIndex() const { return scenery_; }

private:
    bool FindLasers(std::string* error);

    // Made first: the server's working folder with the game folder inside.
    host::ServerFolder folder_;
    host::Server server_;
    edict_t* beams_[kPlayers + 1] = {};
    edict_t* dots_[kPlayers + 1] = {};
    int scenery_ = 0;
};

}  // namespace bench
