/*
 * Plays Metamod's part for one plug-in: it hands over the engine table, queries and attaches the
 * plug-in, then gathers the hook tables that the dispatcher calls around game and engine
 * functions. A load runs GiveFnptrs, Query, Attach and CollectTables in that order, because each
 * step uses what the one before it left behind. Every hook reports through the shared globals_,
 * which TakeResult reads and checks after the call. The utility functions are plain function
 * pointers without an object, so they reach this state through CurrentMetamod. Broken rules are
 * collected as complaints, and in most cases the work goes on.
 */
#include "metamod.h"

#include <cstring>

#include "server.h"

namespace host {

namespace {

// Metamod gives plug-ins the engine's table with two functions of its own:
// it registers a copy of each cvar (the plug-in's memory may go away) and
// keeps each command's owner, so an unloaded plug-in is not called.
void MetaCVarRegister(cvar_t* cvar) {
    Engine& e = CurrentEngine();
    // Tick comes before both early returns, so it also runs for a null cvar and for one that is
    // already held.
    e.Tick(HOST_ENGINE_SLOT(pfnCVarRegister));
    if (!cvar)
        return;
    // A cvar Metamod already holds (from an earlier load of the plug-in) is
    // taken over as it stands, value included.
    if (e.cvars().Find(cvar->name))
        return;
    e.cvars().RegisterCopy(*cvar);
}

void MetaAddServerCommand(const char* name, void (*handler)()) {
    Engine& e = CurrentEngine();
    e.Tick(HOST_ENGINE_SLOT(pfnAddServerCommand));
    e.AddServerCommand(name, handler, true);
}

// Room after a table for words a getter must not write.
constexpr uintptr_t kGuard = 0xFEEDFACE;

// A table with two known words directly behind it. A getter that fills a 51st slot of the 50-slot
// DLL_FUNCTIONS overwrites guard[0], and intact() turns false. Initialising with {} zeroes the
// table but keeps the guard values.
template <typename Table>
struct Guarded {
    Table table;
    uintptr_t guard[2] = {kGuard, kGuard};
    bool intact() const { return guard[0] == kGuard && guard[1] == kGuard; }
};

// Declared ahead because the constructor needs it, while its definition must follow the functions
// it stores.
void FillUtil(mutil_funcs_t* util);

}  // namespace

// The engine and the game table are held by reference and must outlive this object. The engine's
// table must be filled before this point, since the plug-in's version of it is copied here.
Metamod::Metamod(Engine& engine, const DLL_FUNCTIONS& game, gamedll_funcs_t* gamedllFuncs)
    : engine_(engine), game_(game), gamedllFuncs_(gamedllFuncs) {
    FillUtil(&util_);
    BuildPluginEngineTable();
}

void Metamod::BuildPluginEngineTable() {
    // The copy has to come first, or it would overwrite the two replacements below. Later changes
    // to the engine's table do not reach this copy, whereas CallEngine reads the live table.
    pluginEngine_ = engine_.table();
    pluginEngine_.pfnCVarRegister = MetaCVarRegister;
    pluginEngine_.pfnAddServerCommand = MetaAddServerCommand;
}

bool Metamod::Load(PLUG_LOADTIME phase) {
    // SetExports must have run before. All three entry points are checked up front, so a plug-in
    // that lacks one is refused before any of its code is called.
    if (!exports_.Meta_Query || !exports_.Meta_Attach || !exports_.Meta_Detach) {
        Complain("plugin lacks Meta_Query, Meta_Attach or Meta_Detach");
        return false;
    }
    GiveFnptrs();
    if (!Query())
        return false;
    // A plug-in can answer the query with success and still store no info. Without it there would
    // be no PLID to compare later calls against.
    if (!info_) {
        Complain("plugin gave no plugin_info");
        return false;
    }
    if (!Attach(phase))
        return false;
    return CollectTables();
}

void Metamod::GiveFnptrs() {
    // This export is optional here: without it the step is skipped and loading goes on to the
    // query.
    if (!exports_.GiveFnptrsToDll)
        return;
    engine_.set_caller(Caller::kPlugin);
    if (wideTable_) {
        Engine::WideTable& wide = engine_.wide_table();
        // Only funcs is assigned, so the sentinels behind it stay as they are. The plug-in
        // receives the address of the engine's own wide table, not of a temporary.
        wide.funcs = pluginEngine_;
        exports_.GiveFnptrsToDll(&wide.funcs, &engine_.globals());
    } else {
        exports_.GiveFnptrsToDll(&pluginEngine_, &engine_.globals());
    }
}

// Returns the plug-in's own answer, or 0 when it has no Meta_Query. The two flags pass null
// pointers instead of the real slots; with nullInfoSlot, info_ keeps its earlier value.
int Metamod::Query(const char* version, bool nullInfoSlot, bool nullUtilTable) {
    if (!exports_.Meta_Query)
        return 0;
    // The slot is our own member: the plug-in's log calls during the query
    // already carry the PLID it has just stored there.
    if (!nullInfoSlot)
        info_ = nullptr;
    engine_.set_caller(Caller::kPlugin);
    return exports_.Meta_Query(version, nullInfoSlot ? nullptr : &info_, nullUtilTable ? nullptr : &util_);
}

int Metamod::Attach(PLUG_LOADTIME phase, bool nullFunctionTable, bool nullGlobals) {
    if (!exports_.Meta_Attach)
        return 0;
    // Cleared before the call so that getters from an earlier attach cannot be seen while the
    // plug-in runs.
    std::memset(&metaFunctions_, 0, sizeof(metaFunctions_));
    Guarded<META_FUNCTIONS> scratch{};
    int result = exports_.Meta_Attach(phase, nullFunctionTable ? nullptr : &scratch.table,
                                      nullGlobals ? nullptr : &globals_, gamedllFuncs_);
    if (!scratch.intact())
        Complain("Meta_Attach wrote past META_FUNCTIONS");
    // Copied whatever the result was. With nullFunctionTable the scratch table is still all zero,
    // so CollectTables then finds no getters to call.
    metaFunctions_ = scratch.table;
    attached_ = result != 0;
    return result;
}

// Calls the exported getter directly, not the one named in META_FUNCTIONS, and leaves dllPre_ and
// dllPost_ alone. If the export is missing, result stays 0, version stays as passed and *out is
// not written.
Metamod::GetterCall Metamod::CallEntityApi2(bool post, int version, bool nullTable, DLL_FUNCTIONS* out) {
    GetterCall call;
    call.version = version;
    GETENTITYAPI2_FN fn = post ? exports_.GetEntityAPI2_Post : exports_.GetEntityAPI2;
    if (!fn)
        return call;
    Guarded<DLL_FUNCTIONS> scratch{};
    engine_.set_caller(Caller::kPlugin);
    // The version goes in by address, so the caller can see in call.version what the plug-in wrote
    // back.
    call.result = fn(nullTable ? nullptr : &scratch.table, &call.version);
    if (!scratch.intact())
        Complain(std::string(post ? "GetEntityAPI2_Post" : "GetEntityAPI2") + " wrote past its 50 slots");
    if (out)
        *out = scratch.table;
    return call;
}

// The engine-side twin of CallEntityApi2, with the same answers for a missing export; the
// collected engine tables are not changed.
Metamod::GetterCall Metamod::CallEngineFunctions(bool post, int version, bool nullTable, enginefuncs_t* out) {
    GetterCall call;
    call.version = version;
    GET_ENGINE_FUNCTIONS_FN fn = post ? exports_.GetEngineFunctions_Post : exports_.GetEngineFunctions;
    if (!fn)
        return call;
    Guarded<enginefuncs_t> scratch{};
    engine_.set_caller(Caller::kPlugin);
    call.result = fn(nullTable ? nullptr : &scratch.table, &call.version);
    if (!scratch.intact())
        Complain(std::string(post ? "GetEngineFunctions_Post" : "GetEngineFunctions") + " wrote past its 157 slots");
    if (out)
        *out = scratch.table;
    return call;
}

bool Metamod::CollectTables() {
    // Hooks of an earlier load must not survive a plug-in that now offers fewer getters. hooked_
    // turns true only after the last getter has agreed.
    std::memset(&dllPre_, 0, sizeof(dllPre_));
    std::memset(&dllPost_, 0, sizeof(dllPost_));
    std::memset(&enginePre_, 0, sizeof(enginePre_));
    std::memset(&enginePost_, 0, sizeof(enginePost_));
    hooked_ = false;
    const META_FUNCTIONS& m = metaFunctions_;
    engine_.set_caller(Caller::kPlugin);

    // Metamod asks in this order and gives up on the first refusal.
    if (m.pfnGetEntityAPI || m.pfnGetEntityAPI_Post) {
        // The old single-version getters: called with the version by value.
        if (m.pfnGetEntityAPI && !m.pfnGetEntityAPI(&dllPre_, INTERFACE_VERSION)) {
            Complain("dll: failure calling GetEntityAPI");
            return false;
        }
        if (m.pfnGetEntityAPI_Post && !m.pfnGetEntityAPI_Post(&dllPost_, INTERFACE_VERSION)) {
            Complain("dll: failure calling GetEntityAPI_Post");
            return false;
        }
    }
    // Pairs each getter with the table it fills and the name used in complaints. A null getter is
    // skipped, which leaves its table zeroed, and the dispatcher passes over null hooks.
    struct DllGetter {
        GETENTITYAPI2_FN fn;
        DLL_FUNCTIONS* into;
        const char* name;
    } dllGetters[] = {{m.pfnGetEntityAPI2, &dllPre_, "GetEntityAPI2"},
                      {m.pfnGetEntityAPI2_Post, &dllPost_, "GetEntityAPI2_Post"}};
    for (const auto& g : dllGetters) {
        if (!g.fn)
            continue;
        // Made anew in each round, so the post getter starts with a zeroed table and fresh guards.
        // The result reaches the real table only if the getter agrees.
        Guarded<DLL_FUNCTIONS> scratch{};
        int version = INTERFACE_VERSION;
        if (!g.fn(&scratch.table, &version)) {
            // The getter may have changed version, so the complaint shows the value it left, not
            // necessarily the one it was asked for.
            Complain(std::string("dll: failure calling ") + g.name + "; version " + std::to_string(version));
            return false;
        }
        if (!scratch.intact())
            Complain(std::string(g.name) + " wrote past its 50 slots");
        *g.into = scratch.table;
    }
    if (m.pfnGetNewDLLFunctions || m.pfnGetNewDLLFunctions_Post) {
        // These getters are asked only for their consent; the table they fill is dropped and no
        // hook in it is ever called.
        NEW_DLL_FUNCTIONS unused{};
        int version = 1;
        if (m.pfnGetNewDLLFunctions && !m.pfnGetNewDLLFunctions(&unused, &version)) {
            Complain("dll: failure calling GetNewDLLFunctions");
            return false;
        }
        // Set again because the first getter may have written to it through the pointer.
        version = 1;
        if (m.pfnGetNewDLLFunctions_Post && !m.pfnGetNewDLLFunctions_Post(&unused, &version)) {
            Complain("dll: failure calling GetNewDLLFunctions_Post");
            return false;
        }
    }
    // Same scheme as for the DLL getters, with the engine's table type and its own interface
    // version.
    struct EngineGetter {
        GET_ENGINE_FUNCTIONS_FN fn;
        enginefuncs_t* into;
        const char* name;
    } engineGetters[] = {{m.pfnGetEngineFunctions, &enginePre_, "GetEngineFunctions"},
                         {m.pfnGetEngineFunctions_Post, &enginePost_, "GetEngineFunctions_Post"}};
    for (const auto& g : engineGetters) {
        if (!g.fn)
            continue;
        Guarded<enginefuncs_t> scratch{};
        int version = ENGINE_INTERFACE_VERSION;
        if (!g.fn(&scratch.table, &version)) {
            Complain(std::string("engine: failure calling ") + g.name + "; version " + std::to_string(version));
            return false;
        }
        if (!scratch.intact())
            Complain(std::string(g.name) + " wrote past its 157 slots");
        *g.into = scratch.table;
    }
    hooked_ = true;
    return true;
}

// A zero answer means the plug-in refuses, and attached_ then stays as it was. The hook tables are
// not touched here, so hooks keep running until Unhook.
int Metamod::Detach(PLUG_LOADTIME now, PL_UNLOAD_REASON reason) {
    if (!exports_.Meta_Detach)
        return 0;
    engine_.set_caller(Caller::kPlugin);
    int result = exports_.Meta_Detach(now, reason);
    if (result)
        attached_ = false;
    return result;
}

// Belongs after Detach: it also drops the exports, and with them Meta_Detach. Recorded messages,
// hooks and complaints are kept.
void Metamod::Unhook() {
    std::memset(&dllPre_, 0, sizeof(dllPre_));
    std::memset(&dllPost_, 0, sizeof(dllPost_));
    std::memset(&enginePre_, 0, sizeof(enginePre_));
    std::memset(&enginePost_, 0, sizeof(enginePost_));
    hooked_ = false;
    attached_ = false;
    exports_ = PluginExports();
    info_ = nullptr;
}

// Turns what a hook left in globals_.mres into a result the dispatcher can use. The dispatcher
// sets it to MRES_UNSET before each hook, so that value afterwards means the hook set nothing.
META_RES Metamod::TakeResult(HookTable table, int slot, Phase phase) {
    META_RES m = globals_.mres;
    // Recorded before the checks, so the log holds the raw value even where MRES_IGNORED is
    // returned.
    hooks_.Record(table, slot, phase, m);
    if (m == MRES_UNSET) {
        Complain(std::string("Plugin didn't set meta_result: ") +
                 (table == HookTable::kDll ? kDllSlotNames[slot] : kEngineSlotNames[slot]) +
                 (phase == Phase::kPost ? "_Post" : ""));
        return MRES_IGNORED;
    }
    // The plug-in writes this field itself, so it can hold a number outside the enum.
    if (m < MRES_UNSET || m > MRES_SUPERCEDE) {
        Complain("Plugin set an invalid meta_result " + std::to_string(static_cast<int>(m)));
        return MRES_IGNORED;
    }
    // By the time a post hook runs there is nothing left to supersede, so the earlier return value
    // stands.
    if (phase == Phase::kPost && m == MRES_SUPERCEDE) {
        Complain(std::string("MRES_SUPERCEDE in a post hook: ") +
                 (table == HookTable::kDll ? kDllSlotNames[slot] : kEngineSlotNames[slot]));
        return MRES_IGNORED;
    }
    return m;
}

// Id 0 is turned away because UserMsgId answers 0 for an unknown name. A name noted twice keeps
// its first id and size.
void Metamod::NoteUserMessage(const char* name, int id, int size) {
    if (!name || !id)
        return;
    for (const auto& m : messages_)
        if (m.name == name)
            return;
    messages_.push_back({name, id, size});
}

// A null name matches nothing. size is optional and is left unwritten when the message is unknown.
int Metamod::UserMsgId(const char* name, int* size) const {
    for (const auto& m : messages_)
        if (name && m.name == name) {
            if (size)
                *size = m.size;
            return m.id;
        }
    return 0;
}

// The returned text belongs to the stored entry, so the caller must not free it. An unknown id
// gives null and leaves size unwritten.
const char* Metamod::UserMsgName(int id, int* size) const {
    for (const auto& m : messages_)
        if (m.id == id) {
            if (size)
                *size = m.size;
            return m.name.c_str();
        }
    return nullptr;
}

Metamod& CurrentMetamod() {
    // Needs a current server, since the pointer is used without a test.
    return Server::Current()->metamod();
}

// --- utility functions ---

namespace {

// Compares addresses, not contents: the PLID has to be the very plugin_info_t pointer stored
// during the query. A mismatch is only noted, and the calling function carries on.
void CheckPlid(plid_t plid, const char* function) {
    Metamod& m = CurrentMetamod();
    if (plid != m.info())
        m.Complain(std::string(function) + " called with a PLID that is not the plugin's info");
}

// For utility functions that do nothing here: the call is recorded under its name, and the stub
// then returns a fixed value.
void Unexpected(const char* name) {
    CurrentEngine().RecordUnexpected(-1, name);
}

// Shared body of the four log functions. The caller opens and closes the va_list, and the line is
// captured even when the PLID is wrong.
template <LogChannel Channel>
void LogTo(plid_t plid, const char* format, va_list args, const char* name) {
    CheckPlid(plid, name);
    CurrentEngine().logs().AddMetamod(Channel, FormatV(format, args));
}

void LogConsole(plid_t plid, const char* format, ...) {
    va_list a;
    va_start(a, format);
    LogTo<LogChannel::kConsole>(plid, format, a, "pfnLogConsole");
    va_end(a);
}

void LogMessage(plid_t plid, const char* format, ...) {
    va_list a;
    va_start(a, format);
    LogTo<LogChannel::kMessage>(plid, format, a, "pfnLogMessage");
    va_end(a);
}

void LogError(plid_t plid, const char* format, ...) {
    va_list a;
    va_start(a, format);
    LogTo<LogChannel::kError>(plid, format, a, "pfnLogError");
    va_end(a);
}

// Captured whatever the developer cvar says; a real Metamod prints these
// only in developer mode.
void LogDeveloper(plid_t plid, const char* format, ...) {
    va_list a;
    va_start(a, format);
    LogTo<LogChannel::kDeveloper>(plid, format, a, "pfnLogDeveloper");
    va_end(a);
}

void CenterSay(plid_t, const char*, ...) { Unexpected("mutil:pfnCenterSay"); }
void CenterSayParms(plid_t, hudtextparms_t, const char*, ...) { Unexpected("mutil:pfnCenterSayParms"); }
void CenterSayVarargs(plid_t, hudtextparms_t, const char*, va_list) { Unexpected("mutil:pfnCenterSayVarargs"); }
qboolean CallGameEntity(plid_t, const char*, entvars_t*) {
    Unexpected("mutil:pfnCallGameEntity");
    return 0;
}

// The PLID check only adds a complaint; the lookup result is the same for a wrong one.
int GetUserMsgID(plid_t plid, const char* name, int* size) {
    CheckPlid(plid, "pfnGetUserMsgID");
    return CurrentMetamod().UserMsgId(name, size);
}

const char* GetUserMsgName(plid_t plid, int id, int* size) {
    CheckPlid(plid, "pfnGetUserMsgName");
    return CurrentMetamod().UserMsgName(id, size);
}

const char* GetPluginPath(plid_t) {
    Unexpected("mutil:pfnGetPluginPath");
    return "";
}
const char* GetGameInfo(plid_t, ginfo_t) {
    Unexpected("mutil:pfnGetGameInfo");
    return "";
}
int LoadPlugin(plid_t, const char*, PLUG_LOADTIME, void**) {
    Unexpected("mutil:pfnLoadPlugin");
    return 1;
}
int UnloadPlugin(plid_t, const char*, PLUG_LOADTIME, PL_UNLOAD_REASON) {
    Unexpected("mutil:pfnUnloadPlugin");
    return 1;
}
int UnloadPluginByHandle(plid_t, void*, PLUG_LOADTIME, PL_UNLOAD_REASON) {
    Unexpected("mutil:pfnUnloadPluginByHandle");
    return 1;
}
const char* IsQueryingClientCvar(plid_t, const edict_t*) {
    Unexpected("mutil:pfnIsQueryingClientCvar");
    return nullptr;
}
int MakeRequestID(plid_t) {
    Unexpected("mutil:pfnMakeRequestID");
    return 0;
}
void GetHookTables(plid_t, enginefuncs_t**, DLL_FUNCTIONS**, NEW_DLL_FUNCTIONS**) {
    Unexpected("mutil:pfnGetHookTables");
}

// util_ starts zeroed, so an entry left out here would be a null pointer that crashes a plug-in
// calling it.
void FillUtil(mutil_funcs_t* u) {
    u->pfnLogConsole = LogConsole;
    u->pfnLogMessage = LogMessage;
    u->pfnLogError = LogError;
    u->pfnLogDeveloper = LogDeveloper;
    u->pfnCenterSay = CenterSay;
    u->pfnCenterSayParms = CenterSayParms;
    u->pfnCenterSayVarargs = CenterSayVarargs;
    u->pfnCallGameEntity = CallGameEntity;
    u->pfnGetUserMsgID = GetUserMsgID;
    u->pfnGetUserMsgName = GetUserMsgName;
    u->pfnGetPluginPath = GetPluginPath;
    u->pfnGetGameInfo = GetGameInfo;
    u->pfnLoadPlugin = LoadPlugin;
    u->pfnUnloadPlugin = UnloadPlugin;
    u->pfnUnloadPluginByHandle = UnloadPluginByHandle;
    u->pfnIsQueryingClientCvar = IsQueryingClientCvar;
    u->pfnMakeRequestID = MakeRequestID;
    u->pfnGetHookTables = GetHookTables;
}

}  // namespace

}  // namespace host
