// The simulated engine's state: globals, strings, entities, cvars, commands,
// precache, user messages, clients, the trace world, captured output, call
// counts and the records of unexpected calls and engine errors. The engine
// functions themselves (engine_*.cpp) are plain C functions that work on
// the current server's Engine.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "client_delta.h"
#include "command_line.h"
#include "cvar_registry.h"
#include "edict_table.h"
#include "info_buffer.h"
#include "log_capture.h"
#include "slot_names.h"
#include "string_heap.h"
#include "trace_world.h"
#include "user_messages.h"

namespace host {

class Server;

// Who is calling an engine function: the plug-in (through the table it got
// in GiveFnptrsToDll) or the game library (through Metamod's hooked table).
enum class Caller : uint8_t { kPlugin = 0, kGame = 1 };

// One mapped range of a library's image, [first, second).
using AddressRange = std::pair<uintptr_t, uintptr_t>;

struct UnexpectedCall {
    int slot;           // engine slot, or -1 for a Metamod utility function
    std::string name;   // slot or function name
    Caller caller;
};

// One entity the engine offered to one client in the last frame.
struct PackedEntity {
    int number = 0;            // entity index
    edict_t* edict = nullptr;
    int serial = 0;            // the edict's serial number at packing time
    int gameResult = 0;        // the game library's own answer
    int result = 0;            // the answer in force after the plug-in
    entity_state_t state;      // the state as finally packed
    bool sent() const { return result != 0; }
};

struct ClientState {
    bool connected = false;  // ClientConnect accepted, or a bot created
    bool inServer = false;   // put in the server
    bool fake = false;       // a bot
    bool proxy = false;      // a broadcast proxy (FL_PROXY)
    std::string name;
    InfoBuffer info;
    std::vector<UserMessage> inbox;
    std::vector<PackedEntity> packed;  // last frame's packing
    ClientDelta delta;                 // what it received of its updates, and their size
    int preThinks = 0;
    int postThinks = 0;
};

class Engine {
public:
    Engine(Server& server, int maxClients);

    Server& server() { return server_; }
    globalvars_t& globals() { return globals_; }
    StringHeap& strings() { return strings_; }
    EdictTable& edicts() { return edicts_; }
    // The map's edict limit, as -num_edicts sets it (gpGlobals->maxEntities
    // follows).
    void set_edict_limit(int edicts);
    CvarRegistry& cvars() { return cvars_; }
    LogCapture& logs() { return logs_; }
    TraceWorld& world() { return world_; }
    UserMessageRegistry& user_messages() { return userMessages_; }
    ClientState& client(int index);
    int maxClients() const { return globals_.maxClients; }

    // The engine's own function table: every slot filled, the relied-on
    // ones with working functions, the rest with stubs that record an
    // unexpected call.
    const enginefuncs_t& table() const { return table_; }

    // Game directory text returned by pfnGetGameDir (at most 255 chars are
    // handed over; the plug-in's buffer holds 256).
    void set_game_dir(const std::string& dir) { gameDir_ = dir; }
    const std::string& game_dir() const { return gameDir_; }

    // --- call accounting (cheap: one array increment per call) ---
    void Tick(int slot);
    uint32_t calls(int slot, Caller caller = Caller::kPlugin) const;
    uint32_t calls(const char* slotName, Caller caller = Caller::kPlugin) const;
    void ResetCallCounts();
    Caller caller() const { return caller_; }
    void set_caller(Caller caller) { caller_ = caller; }
    // True while the entity is the one the plug-in made by
    // pfnCreateNamedEntity (a freed and reused edict is not).
    bool MadeByPlugin(const edict_t* e) const;
    // Slots the plug-in may call without an 'unexpected call' record.
    void AllowPluginSlot(int slot, bool allowed = true) { pluginMayCall_[slot] = allowed; }
    void RecordUnexpected(int slot, const char* name);
    const std::vector<UnexpectedCall>& unexpected_calls() const { return unexpected_; }
    void ClearUnexpectedCalls() { unexpected_.clear(); }

    // Faults a real engine would stop the server for (Host_Error,
    // Sys_Error); here they are recorded and the call goes on.
    void RecordError(const std::string& text);
    const std::vector<std::string>& errors() const { return errors_; }
    // Who was calling when each of errors() was recorded.
    const std::vector<Caller>& error_callers() const { return errorCallers_; }
    void ClearErrors() {
        errors_.clear();
        errorCallers_.clear();
    }

    // --- memory of an unloaded plug-in ---
    // The image of the plug-in library Metamod unloaded last; empty while
    // one is loaded. A pointer into it dangles: a real engine reading it
    // reads unmapped memory, or whatever was mapped there since.
    void set_unloaded_library(std::vector<AddressRange> ranges) { unloaded_ = std::move(ranges); }
    bool InUnloadedLibrary(const void* address) const;
    // Text the engine or the game is about to read for what `describe()`
    // names: "" and an engine error naming the read when it lies in the
    // unloaded library. The name is made only then: the engine reads many
    // strings per entity and frame.
    template <typename Describe>
    const char* Read(const char* text, Describe describe) {
        if (!InUnloadedLibrary(text))
            return text;
        RecordUnloadedRead(text, describe());
        return "";
    }
    const char* Read(const char* text, const char* what) {
        return Read(text, [what] { return std::string(what); });
    }
    // STRING(s) read the same way; a string_t allocated on an earlier map
    // is an engine error too (it reads as the heap's marks).
    template <typename Describe>
    const char* ReadString(string_t s, Describe describe) {
        if (strings_.IsStale(s))
            RecordStaleString(s, describe());
        return Read(strings_.At(s), describe);
    }
    const char* ReadString(string_t s, const char* what) {
        return ReadString(s, [what] { return std::string(what); });
    }

    // --- models ---
    // The table keeps the caller's pointer, as the engine does: the text
    // must stay valid for the map.
    int PrecacheModel(const char* path);
    // The engine's own look-up (SV_ModelIndex, SetModel): compares the name
    // with each entry in turn, each a read through Read.
    int FindPrecached(const char* path, const char* reader);
    // Read-back for tests: 0 when not precached; never reads an entry of an
    // unloaded library.
    int ModelIndex(const char* path) const;
    const char* ModelName(int index) const;   // null when none (or dangling)
    void ResetPrecache();                      // map change
    // A name of the engine's own (the map, its brush models): kept in the
    // string heap for the map.
    int PrecacheOwnModel(const std::string& path);
    // Precaching is allowed only while a map loads.
    void set_loading(bool loading) { loading_ = loading; }
    bool loading() const { return loading_; }
    // Bounds of a brush model "*n" registered by the map.
    void SetBrushModelBounds(int index, const Box& box);
    const Box* BrushModelBounds(int index) const;

    // --- entities ---
    void SetOrigin(edict_t* e, const float* origin);
    void SetSize(edict_t* e, const float* mins, const float* maxs);
    void SetModel(edict_t* e, const char* model);
    // ED_Alloc, then the game's class: an unknown class frees the edict
    // again (it then waits out the reuse delay like any other).
    edict_t* CreateNamedEntity(string_t className);
    // pfnRemoveEntity: freed at once, not at the end of the frame.
    void RemoveEntity(edict_t* e);
    // pfnFindEntityByString: the next live entity after `start` whose string
    // field (classname, model, targetname, ...) equals value; the world
    // when there is none. Every live entity's field on the way is read.
    edict_t* FindEntityByString(edict_t* start, const char* field, const char* value);
    // A new edict, or null with the engine's fatal error recorded.
    edict_t* AllocEdict();
    // Makes a string_t for text the engine owns.
    string_t Alloc(const char* text) { return strings_.Alloc(text); }
    const char* Str(string_t s) const { return strings_.At(s); }

    // --- commands ---
    // While a client or server command runs, Cmd_Argv and friends read it.
    const CommandLine& command() const { return command_; }
    void set_command(const CommandLine& line) { command_ = line; }
    struct ServerCommand {
        std::string name;
        void (*handler)();
        bool fromPlugin;
    };
    void AddServerCommand(const char* name, void (*handler)(), bool fromPlugin);
    const ServerCommand* FindServerCommand(const char* name) const;
    const std::vector<ServerCommand>& server_commands() const { return commands_; }
    // Commands of an unloaded plug-in stay registered but no longer call in.
    void DisownPluginCommands();

    // --- messages ---
    void MessageBegin(int dest, int type, const float* origin, edict_t* ed);
    void MessageWrite(ArgKind kind, int value, float number, const char* text);
    void MessageEnd();
    const std::vector<UserMessage>& messages() const { return sent_; }
    void ClearMessages();

    // --- info buffers ---
    char* InfoKeyBuffer(edict_t* e);
    bool info_missing_is_null() const { return infoMissingNull_; }
    void set_info_missing_is_null(bool on) { infoMissingNull_ = on; }

    // --- bots ---
    // The client slot the next pfnCreateFakeClient takes (if free).
    void set_next_bot_slot(int index) { nextBotSlot_ = index; }
    edict_t* CreateFakeClient(const char* netname);

    // --- the 159-slot hand-over ---
    struct WideTable {
        enginefuncs_t funcs;
        void* extra[2];
    };
    WideTable& wide_table() { return wide_; }
    static void* const kExtraSentinels[2];
    bool ExtraSlotsIntact() const;

private:
    void RecordUnloadedRead(const char* text, const std::string& what);
    void RecordStaleString(string_t s, const std::string& what);
    void BuildTable();
    void Deliver(const UserMessage& message);

    Server& server_;
    globalvars_t globals_;
    StringHeap strings_;
    EdictTable edicts_;
    CvarRegistry cvars_;
    LogCapture logs_;
    TraceWorld world_;
    UserMessageRegistry userMessages_;
    ClientState clients_[kMaxClients + 1];
    enginefuncs_t table_;
    WideTable wide_;
    std::string gameDir_ = "valve";

    uint32_t counts_[2][kEngineFuncCount] = {};
    bool pluginMayCall_[kEngineFuncCount] = {};
    // The serial number + 1 of each edict the plug-in made, 0 for the others.
    int pluginMade_[kMaxEdicts] = {};
    Caller caller_ = Caller::kPlugin;
    std::vector<UnexpectedCall> unexpected_;
    std::vector<std::string> errors_;
    std::vector<Caller> errorCallers_;

    std::vector<const char*> models_;
    std::vector<AddressRange> unloaded_;
    std::vector<std::pair<int, Box>> brushBounds_;
    bool loading_ = false;

    CommandLine command_;
    std::vector<ServerCommand> commands_;

    bool messageOpen_ = false;
    UserMessage building_;
    std::vector<UserMessage> sent_;

    bool infoMissingNull_ = false;
    InfoBuffer emptyInfo_;
    int nextBotSlot_ = 0;
};

// The engine of the server that is running (one at a time).
Engine& CurrentEngine();
// Used by the stubs; safe when no server runs.
void RecordUnexpectedEngineCall(int slot);

}  // namespace host
