#include "engine.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "host_consts.h"
#include "server.h"

namespace host {

// These values are only compared, never followed: ExtraSlotsIntact uses them to tell whether the
// two entries behind the function table were overwritten.
void* const Engine::kExtraSentinels[2] = {reinterpret_cast<void*>(0x5EE15157),
                                          reinterpret_cast<void*>(0x5EE15158)};

Engine::Engine(Server& server, int maxClients) : server_(server), edicts_(maxClients) {
    std::memset(static_cast<void*>(&globals_), 0, sizeof(globals_));
    globals_.maxClients = maxClients;
    globals_.maxEntities = edicts_.limit();
    globals_.pStringBase = strings_.base();
    globals_.time = 1.0f;
    cvars_.Define("developer", "0");
    cvars_.Define("sv_lan", "0");
    BuildTable();
    // What the plug-in may call without an 'unexpected call' record: the
    // engine operations it relies on.
    const int allowed[] = {
        HOST_ENGINE_SLOT(pfnPrecacheModel),     HOST_ENGINE_SLOT(pfnSetModel),
        HOST_ENGINE_SLOT(pfnCreateNamedEntity), HOST_ENGINE_SLOT(pfnSetOrigin),
        HOST_ENGINE_SLOT(pfnSetSize),           HOST_ENGINE_SLOT(pfnMakeVectors),
        HOST_ENGINE_SLOT(pfnTraceLine),         HOST_ENGINE_SLOT(pfnPointContents),
        HOST_ENGINE_SLOT(pfnEntOffsetOfPEntity), HOST_ENGINE_SLOT(pfnIndexOfEdict),
        HOST_ENGINE_SLOT(pfnPEntityOfEntIndex), HOST_ENGINE_SLOT(pfnMessageBegin),
        HOST_ENGINE_SLOT(pfnMessageEnd),        HOST_ENGINE_SLOT(pfnWriteByte),
        HOST_ENGINE_SLOT(pfnWriteChar),         HOST_ENGINE_SLOT(pfnWriteShort),
        HOST_ENGINE_SLOT(pfnWriteLong),         HOST_ENGINE_SLOT(pfnWriteAngle),
        HOST_ENGINE_SLOT(pfnWriteCoord),        HOST_ENGINE_SLOT(pfnWriteString),
        HOST_ENGINE_SLOT(pfnWriteEntity),       HOST_ENGINE_SLOT(pfnCVarRegister),
        HOST_ENGINE_SLOT(pfnCVarGetFloat),      HOST_ENGINE_SLOT(pfnCVarGetString),
        HOST_ENGINE_SLOT(pfnCVarSetFloat),      HOST_ENGINE_SLOT(pfnCVarSetString),
        HOST_ENGINE_SLOT(pfnCVarGetPointer),    HOST_ENGINE_SLOT(pfnAlertMessage),
        HOST_ENGINE_SLOT(pfnCmd_Args),          HOST_ENGINE_SLOT(pfnCmd_Argv),
        HOST_ENGINE_SLOT(pfnCmd_Argc),          HOST_ENGINE_SLOT(pfnGetGameDir),
        HOST_ENGINE_SLOT(pfnGetInfoKeyBuffer),  HOST_ENGINE_SLOT(pfnInfoKeyValue),
        HOST_ENGINE_SLOT(pfnAddServerCommand),  HOST_ENGINE_SLOT(pfnCreateFakeClient),
        HOST_ENGINE_SLOT(pfnAllocString),       HOST_ENGINE_SLOT(pfnGetPlayerUserId),
        HOST_ENGINE_SLOT(pfnGetPlayerAuthId),
    };
    for (int slot : allowed)
        pluginMayCall_[slot] = true;
    ResetPrecache();
    for (int i = 0; i < 2; ++i)
        wide_.extra[i] = kExtraSentinels[i];
}

ClientState& Engine::client(int index) {
    // An index out of range lands on entry 0, which belongs to no player, so the caller always
    // gets a usable reference.
    if (index < 0 || index > kMaxClients)
        index = 0;
    return clients_[index];
}

void Engine::Tick(int slot) {
    // The slot indexes the arrays unchecked, so it must be within the engine's slots;
    // RecordUnexpectedEngineCall tests it before calling.
    ++counts_[static_cast<int>(caller_)][slot];
    if (caller_ == Caller::kPlugin && !pluginMayCall_[slot])
        RecordUnexpected(slot, kEngineSlotNames[slot]);
}

uint32_t Engine::calls(int slot, Caller caller) const {
    return slot >= 0 && slot < kEngineFuncCount ? counts_[static_cast<int>(caller)][slot] : 0;
}

uint32_t Engine::calls(const char* slotName, Caller caller) const {
    return calls(EngineSlotOf(slotName), caller);
}

void Engine::ResetCallCounts() {
    std::memset(counts_, 0, sizeof(counts_));
}

void Engine::RecordUnexpected(int slot, const char* name) {
    unexpected_.push_back({slot, name ? name : "?", caller_});
}

void Engine::RecordError(const std::string& text) {
    errors_.push_back(text);
    // Pushed together with the text, so the same index in both lists describes one error.
    errorCallers_.push_back(caller_);
    logs_.AddConsole("ERROR: " + text + "\n");
}

void Engine::set_edict_limit(int edicts) {
    edicts_.set_limit(edicts);
    // Read back instead of copying the argument, because the table may clamp it: 10 asked for with
    // 32 clients becomes 33.
    globals_.maxEntities = edicts_.limit();
}

// --- memory of an unloaded plug-in ---

bool Engine::InUnloadedLibrary(const void* address) const {
    const uintptr_t p = reinterpret_cast<uintptr_t>(address);
    // The end of a range is exclusive, so an address equal to second is outside. With no ranges
    // set, nothing counts as unloaded.
    for (const AddressRange& r : unloaded_)
        if (p >= r.first && p < r.second)
            return true;
    return false;
}

void Engine::RecordUnloadedRead(const char* text, const std::string& what) {
    char address[32];
    // Prints the address and not the text, since reading the text would touch the very memory
    // being reported.
    std::snprintf(address, sizeof(address), "%p", static_cast<const void*>(text));
    RecordError(what + " reads " + address + " in the unloaded plug-in");
}

void Engine::RecordStaleString(string_t s, const std::string& what) {
    RecordError(what + " reads string_t " + std::to_string(s) + ", allocated on an earlier map");
}

bool Engine::ExtraSlotsIntact() const {
    return wide_.extra[0] == kExtraSentinels[0] && wide_.extra[1] == kExtraSentinels[1];
}

// --- models ---

void Engine::ResetPrecache() {
    // Entry 0 is a placeholder, so the first model gets index 1 and 0 can mean not precached.
    models_.assign(1, "");
    brushBounds_.clear();
}

int Engine::PrecacheOwnModel(const std::string& path) {
    return PrecacheModel(strings_.At(strings_.Alloc(path.c_str())));
}

int Engine::PrecacheModel(const char* path) {
    if (!path || !*path) {
        RecordError("PF_precache_model_I: empty name");
        return 0;
    }
    // Looked up before the loading check, so asking again for a known model after the map has
    // loaded returns its index without an error.
    int known = FindPrecached(path, "PF_precache_model_I");
    if (known)
        return known;
    // The late precache is recorded but still carried out, so the caller gets a real index.
    if (!loading_)
        RecordError(std::string("PF_precache_model_I: '") + path + "' Precache can only be done in spawn functions");
    // The placeholder counts towards the size, so the highest index given out is kMaxModels - 1.
    if (static_cast<int>(models_.size()) >= kMaxModels) {
        RecordError(std::string("PF_precache_model_I: Model '") + path + "' overflow");
        return 0;
    }
    models_.push_back(path);
    return static_cast<int>(models_.size()) - 1;
}

// Stock engines compare the names ignoring case.
int Engine::FindPrecached(const char* path, const char* reader) {
    for (size_t i = 1; path && i < models_.size(); ++i) {
        const char* name =
            Read(models_[i], [&] { return std::string(reader) + ": precache entry " + std::to_string(i); });
        // Read gives "" for an entry in the unloaded library; the search skips it and goes on, so
        // one look-up can record several errors.
        if (*name && strcasecmp(name, path) == 0)
            return static_cast<int>(i);
    }
    return 0;
}

int Engine::ModelIndex(const char* path) const {
    // Tests the address itself instead of using Read, so a look-up made by a test adds no engine
    // error.
    for (size_t i = 1; path && i < models_.size(); ++i)
        if (!InUnloadedLibrary(models_[i]) && strcasecmp(models_[i], path) == 0)
            return static_cast<int>(i);
    return 0;
}

const char* Engine::ModelName(int index) const {
    if (index <= 0 || index >= static_cast<int>(models_.size()))
        return nullptr;
    const char* name = models_[static_cast<size_t>(index)];
    return InUnloadedLibrary(name) ? nullptr : name;
}

void Engine::SetBrushModelBounds(int index, const Box& box) {
    brushBounds_.emplace_back(index, box);
}

const Box* Engine::BrushModelBounds(int index) const {
    // The first box registered for an index wins. The pointer returned is into the vector, so it
    // does not outlast the next SetBrushModelBounds or ResetPrecache.
    for (const auto& b : brushBounds_)
        if (b.first == index)
            return &b.second;
    return nullptr;
}

// --- commands ---

void Engine::AddServerCommand(const char* name, void (*handler)(), bool fromPlugin) {
    if (!name || !handler)
        return;
    // Only a plug-in can take back an entry, and only one whose handler DisownPluginCommands has
    // cleared; a command with a live handler falls through to the check for taken names.
    for (auto& c : commands_)
        if (fromPlugin && c.fromPlugin && !c.handler && strcasecmp(c.name.c_str(), name) == 0) {
            // A reloaded plug-in takes back the command Metamod kept for it.
            c.handler = handler;
            return;
        }
    // Commands and cvars share one set of names, so a name used by either is refused with a
    // console line, and the existing handler stays.
    if (FindServerCommand(name) || cvars_.Find(name)) {
        logs_.AddConsole(std::string("Cmd_AddCommand: ") + name + " already defined\n");
        return;
    }
    commands_.push_back({name, handler, fromPlugin});
}

const Engine::ServerCommand* Engine::FindServerCommand(const char* name) const {
    // The result may have a null handler, when its plug-in was unloaded, so test that before
    // calling it. The pointer is good only until another command is added.
    for (const auto& c : commands_)
        if (name && strcasecmp(c.name.c_str(), name) == 0)
            return &c;
    return nullptr;
}

void Engine::DisownPluginCommands() {
    for (auto& c : commands_)
        if (c.fromPlugin)
            c.handler = nullptr;
}

// --- info buffers ---

char* Engine::InfoKeyBuffer(edict_t* e) {
    int index = edicts_.IndexOf(e);
    if (index >= 1 && index <= maxClients() && clients_[index].connected)
        return clients_[index].info.data();
    // Cleared on each call because callers get a writable pointer to this one shared buffer, and
    // text left by one must not show up for the next.
    emptyInfo_.Clear();
    return emptyInfo_.data();
}

// --- cvar look-ups ---

void Engine::WarnMissingCvar(const char* name) {
    if (cvars_.GetFloat("developer") >= 1.0f && !cvars_.Find(name))
        logs_.AddConsole(std::string("Warning: cvar \"") + (name ? name : "") + "\" does not exist\n");
}

// --- identities ---

void Engine::GiveIdentity(int index, const std::string& requested) {
    ClientState& c = client(index);
    c.userid = nextUserId_++;
    if (c.fake) {
        c.authId = "BOT";
    } else if (c.proxy) {
        c.authId = "HLTV";
    } else if (!requested.empty()) {
        c.authId = requested;
    } else if (cvars_.GetFloat("sv_lan") != 0.0f) {
        c.authId = "STEAM_ID_LAN";
    } else {
        // Universe 0, then the account number's low bit and the rest.
        int n = steamIdsGiven_++;
        c.authId = "STEAM_0:" + std::to_string(n & 1) + ":" + std::to_string(1000 + n);
    }
}

int Engine::PlayerUserId(const edict_t* e) {
    int index = e ? edicts_.IndexOf(e) : -1;
    if (index < 1 || index > maxClients() || !clients_[index].connected)
        return -1;
    return clients_[index].userid;
}

const char* Engine::PlayerAuthId(const edict_t* e) {
    authIdAnswer_[0] = '\0';
    int index = e ? edicts_.IndexOf(e) : -1;
    if (index >= 1 && index <= maxClients() && clients_[index].connected)
        std::snprintf(authIdAnswer_, sizeof(authIdAnswer_), "%s", clients_[index].authId.c_str());
    return authIdAnswer_;
}

// --- bots ---

edict_t* Engine::CreateFakeClient(const char* netname) {
    int slot = 0;
    if (nextBotSlot_ >= 1 && nextBotSlot_ <= maxClients() && !clients_[nextBotSlot_].connected)
        slot = nextBotSlot_;
    for (int i = 1; !slot && i <= maxClients(); ++i)
        if (!clients_[i].connected)
            slot = i;
    nextBotSlot_ = 0;
    if (!slot)
        return nullptr;
    edict_t* e = edicts_.Claim(slot);
    ClientState& c = clients_[slot];
    c = ClientState();
    c.connected = true;
    c.fake = true;
    c.name = netname ? netname : "";
    c.info.Set("name", c.name);
    e->v.netname = strings_.Alloc(c.name.c_str());
    e->v.flags = FL_CLIENT | FL_FAKECLIENT;
    GiveIdentity(slot, std::string());
    return e;
}

// --- the current server ---

Engine& CurrentEngine() {
    // Needs a running server, as the pointer is not tested here.
    return Server::Current()->engine();
}

void RecordUnexpectedEngineCall(int slot) {
    Server* s = Server::Current();
    if (!s)
        return;
    Engine& e = s->engine();
    // A slot outside the table must not reach Tick, which would index its arrays with it; it is
    // recorded directly, whoever called.
    if (slot >= 0 && slot < kEngineFuncCount) {
        e.Tick(slot);
        // Tick already recorded a plug-in's call of a slot it may not use.
        if (e.caller() == Caller::kGame)
            e.RecordUnexpected(slot, kEngineSlotNames[slot]);
    } else {
        e.RecordUnexpected(slot, "beyond the 157 slots");
    }
}

}  // namespace host
