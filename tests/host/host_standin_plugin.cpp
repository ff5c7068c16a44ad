/*
 * Acts as a whole plug-in whose hooks take their results from g_behaviour and leave what they
 * observed in g_seen. A test sets behaviour(), gives Exports() to the server and reads seen()
 * afterwards. GiveFnptrsToDll has to come before Meta_Attach, which may register the cvar through
 * the copied engine table, and Meta_Attach before any hook, since hooks reach mres through g_meta.
 * The state is shared by the whole process and outlives a server.
 */
#include "host_standin_plugin.h"

#include <cstring>

namespace standin {

namespace {

Behaviour g_behaviour;
Seen g_seen;
enginefuncs_t g_eng;
globalvars_t* g_globals = nullptr;
mutil_funcs_t* g_util = nullptr;
meta_globals_t* g_meta = nullptr;
cvar_t g_cvar = {"standin_switch", "1", 0, 0.0f, nullptr};
plugin_info_t g_info = {META_INTERFACE_VERSION, "Stand-in", "1.0", "today", "us", "none", "STANDIN",
                        PT_ANYTIME, PT_ANYPAUSE};

// MRES_UNSET leaves mres as the host had it, which lets a test play a hook that sets no result.
void Set(META_RES r) {
    if (r != MRES_UNSET)
        g_meta->mres = r;
}

// Has to run before Set in a hook, or it would record the hook's own result.
void Enter() { g_seen.mresAtHookEntry = g_meta->mres; }

void ClientCommand(edict_t*) {
    Enter();
    Set(g_behaviour.clientCommandPre);
}

int Spawn(edict_t*) {
    Enter();
    Set(g_behaviour.spawnPre);
    return g_behaviour.spawnPreReturn;
}

void StartFrame() {
    Enter();
    g_seen.thinkOrder.push_back(0);
    Set(g_behaviour.startFramePre);
}

void PlayerPostThink(edict_t* e) {
    Enter();
    g_seen.thinkOrder.push_back(g_eng.pfnIndexOfEdict(e));
    // Written before the relink because SetAbsBox writes the same mres: if linking calls that
    // hook, its result lands on top of this one unless the host keeps them apart.
    g_meta->mres = MRES_IGNORED;
    if (g_behaviour.relinkInThink)
        g_eng.pfnSetOrigin(e, e->v.origin);
}

// Does not call Enter, so a nested call leaves mresAtHookEntry as the outer hook recorded it.
void SetAbsBox(edict_t*) {
    ++g_seen.setAbsBoxCalls;
    Set(g_behaviour.setAbsBoxPre);
}

int AddToFullPack_Post(entity_state_t*, int, edict_t*, edict_t*, int, int, unsigned char*) {
    Enter();
    // Kept as a separate flag because packOrigRet simply holds its earlier value when orig_ret is
    // null.
    g_seen.packOrigRetNull = g_meta->orig_ret == nullptr;
    if (g_meta->orig_ret)
        g_seen.packOrigRet = *static_cast<int*>(g_meta->orig_ret);
    Set(g_behaviour.packPost);
    return g_behaviour.packPostReturn;
}

void MessageBegin(int, int, const float*, edict_t*) {
    Enter();
    ++g_seen.messageBeginCalls;
    Set(g_behaviour.messageBeginPre);
}

edict_t* CreateFakeClient_Post(const char*) {
    Enter();
    if (g_meta->orig_ret)
        g_seen.fakeClientOrigRet = *static_cast<edict_t**>(g_meta->orig_ret);
    Set(g_behaviour.fakeClientPost);
    return nullptr;
}

int GetEntityAPI2(DLL_FUNCTIONS* table, int* version) {
    g_seen.dllVersionAsked = *version;
    // Entries left null mean that the plug-in does not hook those functions.
    std::memset(table, 0, sizeof(*table));
    table->pfnClientCommand = ClientCommand;
    table->pfnSpawn = Spawn;
    table->pfnStartFrame = StartFrame;
    table->pfnPlayerPostThink = PlayerPostThink;
    table->pfnSetAbsBox = SetAbsBox;
    return 1;
}

int GetEntityAPI2_Post(DLL_FUNCTIONS* table, int*) {
    std::memset(table, 0, sizeof(*table));
    table->pfnAddToFullPack = AddToFullPack_Post;
    return 1;
}

int GetEngineFunctions(enginefuncs_t* table, int* version) {
    g_seen.engineVersionAsked = *version;
    std::memset(table, 0, sizeof(*table));
    table->pfnMessageBegin = MessageBegin;
    return 1;
}

int GetEngineFunctions_Post(enginefuncs_t* table, int*) {
    std::memset(table, 0, sizeof(*table));
    table->pfnCreateFakeClient = CreateFakeClient_Post;
    return 1;
}

void EMB_ENGINE_API GiveFnptrsToDll(enginefuncs_t* engine, globalvars_t* globals) {
    std::memcpy(&g_eng, engine, sizeof(g_eng));
    g_globals = globals;
}

int Meta_Query(const char*, plugin_info_t** info, mutil_funcs_t* util) {
    *info = &g_info;
    g_util = util;
    return 1;
}

int Meta_Attach(PLUG_LOADTIME, META_FUNCTIONS* functions, meta_globals_t* globals, gamedll_funcs_t*) {
    g_meta = globals;
    std::memset(functions, 0, sizeof(*functions));
    functions->pfnGetEntityAPI2 = GetEntityAPI2;
    functions->pfnGetEntityAPI2_Post = GetEntityAPI2_Post;
    // When false, both pointers stay null from the memset although Exports() still lists the
    // getters, so a test can tell which of the two the host follows.
    if (g_behaviour.nameEngineGetters) {
        functions->pfnGetEngineFunctions = GetEngineFunctions;
        functions->pfnGetEngineFunctions_Post = GetEngineFunctions_Post;
    }
    if (g_behaviour.registerCvar) {
        // g_cvar survives from one load to the next and Reset does not touch it. Text "1" beside
        // value 0 lets a test see whether registering derived the number from the text.
        g_cvar.string = "1";
        g_cvar.value = 0.0f;
        g_eng.pfnCVarRegister(&g_cvar);
    }
    return 1;
}

int Meta_Detach(PLUG_LOADTIME, PL_UNLOAD_REASON) { return 1; }

}  // namespace

Behaviour& behaviour() { return g_behaviour; }
Seen& seen() { return g_seen; }
cvar_t& cvar() { return g_cvar; }
const enginefuncs_t& engine() { return g_eng; }

host::PluginExports Exports() {
    host::PluginExports e;
    e.GiveFnptrsToDll = GiveFnptrsToDll;
    e.Meta_Query = Meta_Query;
    e.Meta_Attach = Meta_Attach;
    e.Meta_Detach = Meta_Detach;
    e.GetEntityAPI2 = GetEntityAPI2;
    e.GetEntityAPI2_Post = GetEntityAPI2_Post;
    e.GetEngineFunctions = GetEngineFunctions;
    e.GetEngineFunctions_Post = GetEngineFunctions_Post;
    return e;
}

// The engine table, the Metamod pointers and the cvar keep their contents.
void Reset() {
    g_behaviour = Behaviour();
    g_seen = Seen();
}

}  // namespace standin
