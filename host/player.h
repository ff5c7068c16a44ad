// One player as tests see it: events ("says", "switches to") and the
// player's state, through a handle to the server.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine.h"

namespace host {

class Server;

struct PlayerOptions {
    PlayerOptions() = default;
    // As tests write a join: {"Alice", "gign", 2}.
    PlayerOptions(std::string name_, std::string model_ = "gign", int team_ = 0)
        : name(std::move(name_)), model(std::move(model_)), team(team_) {}

    std::string name = "Player";
    std::string model = "gign";  // the info key "model"
    int team = 0;                // entvars_t::team
    // What pfnGetPlayerAuthId answers for this human ("STEAM_ID_PENDING",
    // "VALVE_ID_LAN", a Steam ID of a test's choice); empty: the engine's
    // own, "STEAM_ID_LAN" on a LAN server (sv_lan 1), else a Steam ID of
    // its own for every join. Bots are "BOT" and proxies "HLTV" whatever
    // this says.
    std::string authId;

    PlayerOptions& AuthId(std::string v) { authId = std::move(v); return *this; }
};

class Player {
public:
    Player(Server& server, int index) : server_(&server), index_(index) {}

    int index() const { return index_; }
    edict_t* edict() const;
    entvars_t& vars() const;
    ClientState& client() const;
    bool connected() const;

    // --- events ---
    // A chat line: ClientCommand with Cmd_Argv(0) "say" and Cmd_Argv(1) the
    // whole text, as the client sends it.
    void Says(const std::string& text);
    void SaysTeam(const std::string& text);
    // Any client command, tokenised as the engine does ("kill", "say hi").
    void ClientCommand(const std::string& line);
    // The game sends CurWeapon (state 1, weapon id, clip) to the player.
    void SwitchesTo(int weaponId, int clip = 30);
    void Leaves();

    // --- state the game would change ---
    void SetHealth(float health);
    void SetDeadflag(int deadflag);
    void Dies() { SetHealth(0.0f); SetDeadflag(DEAD_DEAD); }
    void Respawns() { SetDeadflag(DEAD_NO); SetHealth(100.0f); }
    void SetFlags(int flags);
    void AddFlags(int flags);
    void RemoveFlags(int flags);
    void SetOrigin(const Vector& origin);
    void SetViewOffset(const Vector& offset);
    // View angles (pitch, yaw, roll in degrees); the body turns with them.
    void SetViewAngles(const Vector& angles);
    // Looks from its eye at the point.
    void AimAt(const Vector& point);
    Vector Eye() const;
    void SetTeam(int team);
    // The info key "model" (the game is told of the change).
    void SetModel(const std::string& model);

    // --- read-back ---
    // Messages this client received, optionally only those of one name.
    std::vector<UserMessage> Received(const char* name = nullptr) const;
    void ClearReceived();
    // Last frame's packing for this viewer.
    const std::vector<PackedEntity>& Packed() const;
    bool Sees(const edict_t* ent) const;

private:
    Server* server_;
    int index_;
};

}  // namespace host
