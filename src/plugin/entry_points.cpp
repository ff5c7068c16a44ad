// The exported entry points through which the engine and Metamod hand over
// their tables, negotiate versions and attach or detach the plug-in.
#include <cstring>

#include "config/player_memory.h"
#include "laser/player_slot.h"
#include "laser/remembered_choices.h"
#include "mods/mod_select.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "plugin/exports.h"
#include "plugin/init.h"
#include "plugin/plugin_info.h"
#include "plugin/version_check.h"

namespace {

META_FUNCTIONS MakeMetaFunctions() {
    META_FUNCTIONS t;
    memset(&t, 0, sizeof(t));
    t.pfnGetEntityAPI2 = GetEntityAPI2;
    t.pfnGetEntityAPI2_Post = GetEntityAPI2_Post;
    t.pfnGetEngineFunctions = GetEngineFunctions;
    t.pfnGetEngineFunctions_Post = GetEngineFunctions_Post;
    return t;
}

// The "developer" cvar counts when its value truncated toward zero is not 0,
// i.e. when its magnitude is at least 1 (NaN does not count).
bool DeveloperMode() {
    float developer = g_engfuncs.pfnCVarGetFloat("developer");
    return developer >= 1.0f || developer <= -1.0f;
}

// Our interface version as a constant: ifvers itself may have been replaced
// by Metamod's text.
constexpr const char* kOurInterfaceVersion = META_INTERFACE_VERSION;

}  // namespace

EMB_DLLEXPORT void EMB_ENGINE_API GiveFnptrsToDll(enginefuncs_t* pengfuncsFromEngine, globalvars_t* pGlobals) {
    TakeEngineFunctions(pengfuncsFromEngine, pGlobals);
    LogAlert("[%s] dev: called: GiveFnptrsToDll\n", g_PluginInfo.logtag);
}

EMB_DLLEXPORT int Meta_Query(const char* interfaceVersion, plugin_info_t** pPlugInfo, mutil_funcs_t* pMetaUtilFuncs) {
    // Metamod always passes its version; a missing one reads as no numbers.
    const char* metaVersion = interfaceVersion ? interfaceVersion : "";

    if (DeveloperMode())
        LogAlert("[%s] dev: called: Meta_Query; version=%s, ours=%s\n", g_PluginInfo.logtag, metaVersion,
                 g_PluginInfo.ifvers);

    if (!pMetaUtilFuncs) {
        LogAlert("[%s] ERROR: Meta_Query called with null pMetaUtilFuncs\n", g_PluginInfo.logtag);
        return 0;
    }
    TakeMetaUtilFuncs(pMetaUtilFuncs, &g_PluginInfo);

    // Writing through a null slot would crash the server; refuse instead.
    if (!pPlugInfo) {
        LogAlert("[%s] ERROR: Meta_Query called with null pPlugInfo\n", g_PluginInfo.logtag);
        return 0;
    }
    *pPlugInfo = &g_PluginInfo;

    if (strcmp(metaVersion, g_PluginInfo.ifvers) == 0)
        return 1;

    InterfaceVersion meta = ParseInterfaceVersion(metaVersion);
    InterfaceVersion ours = ParseInterfaceVersion(kOurInterfaceVersion);

    if (ours.major > meta.major || (ours.major == meta.major && ours.minor > meta.minor)) {
        META_LOG("WARNING: meta-interface version mismatch; requested=%s ours=%s", metaVersion, g_PluginInfo.ifvers);
        META_ERROR("metamod version is too old for this plugin; update metamod");
        return 0;
    }
    if (ours.major < meta.major) {
        META_LOG("WARNING: meta-interface version mismatch; requested=%s ours=%s", metaVersion, g_PluginInfo.ifvers);
        META_ERROR("metamod version is incompatible with this plugin; please find a newer version of this plugin");
        return 0;
    }
    if (ours.minor < meta.minor) {
        // A newer minor version is compatible: speak Metamod's version from
        // now on. ifvers changes at most once; the copy lives until unload,
        // in fixed storage so nothing is left for anyone to free.
        static char metaVersionCopy[256];
        if (g_PluginInfo.ifvers != metaVersionCopy) {
            CopyBounded(metaVersionCopy, metaVersion);
            g_PluginInfo.ifvers = metaVersionCopy;
        }
        return 1;
    }
    META_LOG("WARNING: meta-interface version mismatch; requested=%s ours=%s", metaVersion, g_PluginInfo.ifvers);
    META_ERROR("unexpected version comparison; metavers=%s, mmajor=%d, mminor=%d; plugvers=%s, pmajor=%d, pminor=%d",
               metaVersion, meta.major, meta.minor, kOurInterfaceVersion, ours.major, ours.minor);
    return 1;
}

EMB_DLLEXPORT int Meta_Attach(PLUG_LOADTIME now, META_FUNCTIONS* pFunctionTable, meta_globals_t* pMGlobals,
                              gamedll_funcs_t* pGamedllFuncs) {
    if (now > g_PluginInfo.loadable) {
        META_ERROR("Can't load plugin right now");
        return 0;
    }
    if (!pMGlobals) {
        META_ERROR("Meta_Attach called with null pMGlobals");
        return 0;
    }
    TakeMetaGlobals(pMGlobals);
    if (!pFunctionTable) {
        META_ERROR("Meta_Attach called with null pFunctionTable");
        return 0;
    }
    static const META_FUNCTIONS metaFunctions = MakeMetaFunctions();
    memcpy(pFunctionTable, &metaFunctions, sizeof(META_FUNCTIONS));
    TakeGamedllFuncs(pGamedllFuncs);

    InitPlugin();
    return 1;
}

EMB_DLLEXPORT int Meta_Detach(PLUG_LOADTIME now, PL_UNLOAD_REASON reason) {
    if (now > g_PluginInfo.unloadable && reason != PNL_CMD_FORCED) {
        META_ERROR("Can't unload plugin right now");
        return 0;
    }
    RememberPlayersAndSave();
    ReleasePlayerMemory();
    // The effect entities carry class and model names that point into this
    // library; Metamod unloads it right after detach, so they must go first.
    DestroyAllEffects();
    DestroyModHandler();
    return 1;
}
