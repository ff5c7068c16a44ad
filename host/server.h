// The simulated server: engine, Metamod and game library in one object whose
// calls read like server events.
//
//   host::Server server(host::ServerOptions().GameDir("cstrike"));
//   ASSERT_TRUE(server.LoadPlugin());
//   server.LoadMap(host::MapLayout("de_dust2").Wall({200, -500, -500}, {210, 500, 500}));
//   server.Join(3, {"Alice", "gign", 2});
//   server.Player(3).SwitchesTo(5);
//   server.RunFrame();
//   EXPECT_TRUE(server.Player(3).Received("TextMsg").empty());
//
// One server runs at a time: the engine's and Metamod's C entry points find
// it through Server::Current().
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine.h"
#include "game_library.h"
#include "map_layout.h"
#include "metamod.h"
#include "player.h"
#include "plugin_library.h"

namespace host {

struct ServerOptions {
    std::string gameDir = "valve";  // what pfnGetGameDir answers
    float deathmatch = 1.0f;        // 0 is a single-player game
    int maxClients = 32;
    float frametime = 0.01f;
    std::string interfaceVersion = META_INTERFACE_VERSION;
    PLUG_LOADTIME attachPhase = PT_STARTUP;
    bool wideEngineTable = false;   // hand over 159 slots with sentinels
    int numEdicts = 0;              // -num_edicts; 0: the engine's default


    ServerOptions& GameDir(std::string v) { gameDir = std::move(v); return *this; }
    ServerOptions& Deathmatch(float v) { deathmatch = v; return *this; }
    ServerOptions& MaxClients(int v) { maxClients = v; return *this; }
    ServerOptions& FrameTime(float v) { frametime = v; return *this; }
    ServerOptions& InterfaceVersion(std::string v) { interfaceVersion = std::move(v); return *this; }
    ServerOptions& AttachPhase(PLUG_LOADTIME v) { attachPhase = v; return *this; }
    ServerOptions& WideEngineTable(bool v = true) { wideEngineTable = v; return *this; }
    ServerOptions& NumEdicts(int v) { numEdicts = v; return *this; }
};

// How a bot reaches the plug-in.
enum class BotRoute {
    // The engine's pfnCreateFakeClient passes Metamod's hooks; the bot's
    // ClientConnect and ClientPutInServer go straight to the game (as a bot
    // plug-in calls them), so the plug-in does not see those.
    kCreateFakeClientHook,
    // Created and put in the server behind the plug-in's back: it meets the
    // bot first in PlayerPostThink.
    kPostThinkOnly,
    // Everything through the hooks, as if the game itself made the bot.
    kAllHooks,
};

class Server {
public:
    explicit Server(const ServerOptions& options = ServerOptions());
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    static Server* Current();

    // --- the plug-in ---
    // Loads the library (the build's by default) and runs Metamod's load
    // sequence. False when the library does not load or the plug-in refuses.
    bool LoadPlugin(const std::string& path = BuiltPluginPath());
    // The same with entry points linked into the test program.
    bool LoadPlugin(const PluginExports& exports);
    // Only obtains the plug-in (library loaded or entry points taken), so a
    // test can run Metamod's steps one by one through metamod().
    bool OpenPlugin(const std::string& path = BuiltPluginPath());
    void OpenPlugin(const PluginExports& exports);
    // "meta unload": Meta_Detach, and when it agrees the hooks are dropped
    // and the library unloaded. Returns Meta_Detach's answer.
    bool UnloadPlugin(PLUG_LOADTIME now = PT_ANYTIME, PL_UNLOAD_REASON reason = PNL_COMMAND);
    // The dedicated server quits: the map ends (ServerDeactivate), and the
    // plug-in is never detached. Nothing more runs afterwards.
    void Quit();
    PluginLibrary* library() { return library_.get(); }
    // Why the last LoadPlugin or OpenPlugin failed.
    const std::string& load_error() const { return loadError_; }
    // True when the address lies in the loaded plug-in library.
    bool IsPluginMemory(const void* address) const;
    // STRING(s), except that a string left in the memory of a plug-in that
    // has been unloaded is recorded as an engine error and read as "" (the
    // real server would read unmapped memory), and one allocated on an
    // earlier map is an engine error too.
    const char* SafeString(string_t s);
    // Live entities with a string_t field that points into the plug-in
    // library: what would dangle once it is unloaded.
    std::vector<edict_t*> EntitiesWithPluginStrings();

    // --- maps ---
    // "map de_dust2 loads": ends the running map (ServerDeactivate, every
    // entity but the players freed), spawns the world and the map's
    // entities through KeyValue and Spawn, activates the server, and puts
    // the players back without a ClientDisconnect before.
    void LoadMap(const MapLayout& map);
    void LoadMap(const std::string& name) { LoadMap(MapLayout(name)); }
    bool map_running() const { return active_; }
    const std::string& map_name() const { return mapName_; }

    // --- players ---
    host::Player Join(int index, const PlayerOptions& options = PlayerOptions());
    host::Player JoinAsBot(int index, const PlayerOptions& options = PlayerOptions(),
                     BotRoute route = BotRoute::kCreateFakeClientHook);
    host::Player JoinAsProxy(int index, const PlayerOptions& options = PlayerOptions());
    host::Player Player(int index);
    void Leave(int index);
    bool IsConnected(int index);

    // --- console ---
    // A line typed at the server console: a registered command
    // ("emberline_show_ini"), or a cvar with a value ("emberline_beam 0")
    // or without (prints it).
    void Command(const std::string& line);
    void SetCvar(const std::string& name, const std::string& value);
    void SetDeathmatch(float value) { engine_.globals().deathmatch = value; }

    // --- time ---
    // One server frame: the time advances by frametime; each connected
    // human thinks (PlayerPreThink, PlayerPostThink); StartFrame, in which
    // bots think; entities flagged FL_KILLME are freed; each client's update
    // is packed (AddToFullPack for every entity).
    void RunFrame();
    void RunFrames(int count);
    void RunFor(float seconds);
    void set_frametime(float seconds) { frametime_ = seconds; }
    // Like some engine builds, offer AddToFullPack only entities that have
    // a model index and no EF_NODRAW (by default every live entity).
    void set_pack_drawable_only(bool on) { packDrawableOnly_ = on; }
    // Build the clients' updates only every nth frame (long runs); by
    // default every frame. Between two, PackedFor keeps the last ones.
    void set_pack_interval(int frames) { packInterval_ = frames < 1 ? 1 : frames; }
    // The engine's PlayerPreThink/PlayerPostThink of one player (as its
    // packet arrives).
    void Think(int index);

    // --- read-back ---
    Engine& engine() { return engine_; }
    Metamod& metamod() { return metamod_; }
    GameLibrary& game() { return game_; }
    LogCapture& logs() { return engine_.logs(); }
    HookLog& hooks() { return metamod_.hooks(); }
    CvarRegistry& cvars() { return engine_.cvars(); }
    globalvars_t& globals() { return engine_.globals(); }
    TraceWorld& world() { return engine_.world(); }
    const std::vector<UnexpectedCall>& unexpected_calls() { return engine_.unexpected_calls(); }

    edict_t* Entity(int index);
    int IndexOf(const edict_t* e) { return engine_.edicts().IndexOf(e); }
    // Live entities whose class name (read through STRING) matches.
    std::vector<edict_t*> EntitiesOfClass(const char* className);
    // Last frame's packing for one viewer.
    const std::vector<PackedEntity>& PackedFor(int viewer);
    const PackedEntity* PackedEntityFor(int viewer, const edict_t* ent);
    bool WasSent(int viewer, const edict_t* ent);
    // The size of the viewer's last update as the engine's delta encoding
    // writes it, split into the plug-in's entities and the others; its
    // updates since it connected (or the map changed) in client_delta().
    const UpdateBits& client_bytes(int viewer) { return engine_.client(viewer).delta.last(); }
    const ClientDelta& client_delta(int viewer) { return engine_.client(viewer).delta; }

private:
    friend class host::Player;
    void PackClient(int viewer);
    void SpawnMapEntity(const MapEntity& entity, int brushNumber);
    void PassKeyValue(edict_t* e, const std::string& className, const std::string& key, const std::string& value);
    edict_t* ConnectClient(int index, const PlayerOptions& options, bool throughHooks, bool proxy);
    host::Player JoinHuman(const char* event, int index, const PlayerOptions& options, bool proxy);
    void PutInServer(int index, bool throughHooks);
    void Reconnect(int index);
    void Deactivate();
    bool FinishLoad();

    Engine engine_;
    GameLibrary game_;
    Metamod metamod_;
    std::unique_ptr<PluginLibrary> library_;
    bool gameInitDone_ = false;
    Server* previous_ = nullptr;
    std::string loadError_;
    PLUG_LOADTIME attachPhase_;
    float frametime_;
    bool active_ = false;
    bool packDrawableOnly_ = false;
    int packInterval_ = 1;
    std::vector<SentEntity> sent_;  // one client's update, reused
    unsigned framesRun_ = 0;
    bool quit_ = false;
    std::string mapName_;
    BotRoute botRoutes_[kMaxClients + 1] = {};
    PlayerOptions playerOptions_[kMaxClients + 1];
};

}  // namespace host
