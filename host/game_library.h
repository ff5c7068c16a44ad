// A small game library with its own DLL_FUNCTIONS behaviour, standing in for
// the running mod: it knows a few entity classes, registers user messages at
// its first server activation, greets players, sends CurWeapon when a player
// switches weapons, relays chat, and packs entities for clients.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine.h"
#include "user_messages.h"

namespace host {

class Server;

// The game's private data for one entity (what pvPrivateData points at).
struct GameEntity {
    std::string className;
};

class GameLibrary {
public:
    explicit GameLibrary(Server& server);

    // The game's own table (what Metamod wraps) and what it hands plug-ins.
    const DLL_FUNCTIONS& table() const { return table_; }
    gamedll_funcs_t* gamedll_funcs() { return &gamedllFuncs_; }

    // --- entity classes ---
    // "beam", "func_wall", "grenade", "player", "worldspawn" and whatever a
    // map uses.
    bool KnowsClass(const char* name) const;
    void AddClass(const std::string& name) { extraClasses_.insert(name); }
    // The plug-in's effect classes "beam" and "func_wall" give no entity.
    void set_refuse_effect_classes(bool on) { refuseEffects_ = on; }
    // Sets up the game's side of a new entity of a known class; false when
    // the class is unknown.
    bool InitEntity(edict_t* e, const char* className);

    // --- what the game (or another plug-in) does with entities, through
    // Metamod's hooked engine table ---
    // A new entity of a known class at a point, with a precached model
    // (a "grenade" gets models/w_grenade.mdl): it takes the edict the engine
    // hands out. Null when the engine gives none.
    edict_t* SpawnEntity(const char* className, const Vector& origin, const char* model = nullptr);
    // pfnRemoveEntity: the engine frees the entity at once.
    void RemoveEntity(edict_t* e);
    void SetModel(edict_t* e, const char* model);
    // pfnFindEntityByString(start, "classname", name), as FIND_ENTITY_BY_CLASSNAME.
    edict_t* FindEntityByClassname(edict_t* start, const char* className);
    // Every entity of a class, walked the way game code does it.
    std::vector<edict_t*> FindAllOfClass(const char* className);
    // Work done in every StartFrame of the game, after its bots have run:
    // what other plug-ins and the game's own think code do each frame.
    // An empty function stops it.
    void OnStartFrame(std::function<void()> work) {
        startFrameWork_ = std::move(work);
        ++startFrameWorkSet_;
    }

    // --- user messages ---
    // The id the game registered, 0 before its first activation.
    int msg(const char* name) const;

    // --- what the game sends, through Metamod's hooked engine table ---
    void SendCurWeapon(int player, int state, int weaponId, int clip);
    void SendHealth(int player);
    // Any message, argument by argument:
    //   game.Message(MSG_ONE, "CurWeapon", 3).Byte(1).Short(5).Byte(30).Send();
    class MessageBuilder {
    public:
        MessageBuilder(Server& server, int dest, int type, int player);
        MessageBuilder(const MessageBuilder&) = delete;
        MessageBuilder& operator=(const MessageBuilder&) = delete;
        MessageBuilder& Byte(int v);
        MessageBuilder& Char(int v);
        MessageBuilder& Short(int v);
        MessageBuilder& Long(int v);
        MessageBuilder& Angle(float v);
        MessageBuilder& Coord(float v);
        MessageBuilder& String(const char* s);
        MessageBuilder& Entity(int v);
        // MessageEnd; also sent (once) when the builder goes away.
        void Send();
        ~MessageBuilder();

    private:
        Server& server_;
        bool ended_ = false;
    };
    MessageBuilder Message(int dest, const char* name, int player = 0);
    MessageBuilder Message(int dest, int type, int player = 0);

    // --- packing ---
    // The game leaves this entity out of every client's update, or of one
    // viewer's only.
    void HideEntity(int index, int fromViewer = 0);
    void ShowEntity(int index, int fromViewer = 0);
    // Set EFLAG_SLERP on every non-player entity, not only on those the
    // game moves itself.
    void set_slerp_all(bool on) { slerpAll_ = on; }
    // The game's own answer in its last AddToFullPack.
    int last_pack_result() const { return lastPack_; }
    // How often the game's AddToFullPack ran for entities the plug-in made
    // (true) and for all others, since the last reset.
    uint32_t pack_calls(bool pluginEntities) const { return packCalls_[pluginEntities ? 1 : 0]; }
    void ResetPackCalls() { packCalls_[0] = packCalls_[1] = 0; }

    // --- records ---
    struct ChatLine {
        int player;
        bool team;
        std::string text;
    };
    // Chat lines that reached the game's ClientCommand.
    const std::vector<ChatLine>& chat_lines() const { return chat_; }
    bool HeardChat(const std::string& text) const;
    // Every client command that reached the game: (player, words).
    const std::vector<std::pair<int, std::vector<std::string>>>& commands() const { return commands_; }
    int spawn_calls() const { return spawns_; }
    int activations() const { return activations_; }
    const std::vector<std::pair<std::string, std::string>>& key_values() const { return keyValues_; }
    void ClearRecords();

    // --- the game's functions (reached through its table) ---
    void GameInit();
    int Spawn(edict_t* e);
    void KeyValue(edict_t* e, KeyValueData* kvd);
    qboolean ClientConnect(edict_t* e, const char* name, const char* address, char reject[128]);
    void ClientDisconnect(edict_t* e);
    void ClientPutInServer(edict_t* e);
    void ClientCommand(edict_t* e);
    void ClientUserInfoChanged(edict_t* e, char* info);
    void ServerActivate(edict_t* edicts, int count, int clientMax);
    void ServerDeactivate();
    void PlayerPreThink(edict_t* e);
    void PlayerPostThink(edict_t* e);
    void StartFrame();
    int AddToFullPack(entity_state_t* state, int e, edict_t* ent, edict_t* host, int hostflags, int player,
                      unsigned char* pSet);

private:
    int IndexOf(const edict_t* e) const;
    void RegisterMessages();

    Server& server_;
    DLL_FUNCTIONS table_{};
    gamedll_funcs_t gamedllFuncs_{};
    std::set<std::string> extraClasses_;
    bool refuseEffects_ = false;
    bool slerpAll_ = false;
    bool messagesRegistered_ = false;
    int lastPack_ = 0;
    uint32_t packCalls_[2] = {};
    std::vector<std::pair<std::string, int>> msgIds_;
    std::set<std::pair<int, int>> hidden_;  // (entity, viewer or 0)
    std::vector<GameEntity> entities_ = std::vector<GameEntity>(kMaxEdicts);
    std::function<void()> startFrameWork_;
    unsigned startFrameWorkSet_ = 0;  // how often OnStartFrame was called

    std::vector<ChatLine> chat_;
    std::vector<std::pair<int, std::vector<std::string>>> commands_;
    std::vector<std::pair<std::string, std::string>> keyValues_;
    int spawns_ = 0;
    int activations_ = 0;
};

GameLibrary& CurrentGame();

}  // namespace host
