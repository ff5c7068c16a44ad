// The getters through which Metamod collects the four hook tables.
#include <cstring>

#include "platform/log.h"
#include "platform/platform.h"
#include "plugin/exports.h"
#include "plugin/hook_tables.h"
#include "plugin/plugin_info.h"

namespace {

// The checks run in order: version pointer, table pointer, then the number itself. On a mismatch
// our number is written back, so a caller asking for 139 gets 0 and finds 140 (INTERFACE_VERSION)
// in its own variable. The caller's table is written only after the checks have passed.
int HandOutDllTable(const char* getter, const DLL_FUNCTIONS& table, DLL_FUNCTIONS* pFunctionTable,
                    int* interfaceVersion) {
    // Metamod always passes the version pointer; without one there is
    // nothing to negotiate.
    if (!interfaceVersion) {
        META_ERROR("%s called with null interfaceVersion", getter);
        return 0;
    }
    // Reads through interfaceVersion, so it has to follow the null check; standing before the
    // other two checks, it also logs the calls they refuse.
    META_DEV("called: %s; version=%d", getter, *interfaceVersion);
    if (!pFunctionTable) {
        META_ERROR("%s called with null\tpFunctionTable", getter);
        return 0;
    }
    if (*interfaceVersion != INTERFACE_VERSION) {
        META_ERROR("%s version mismatch; requested=%d ours=%d", getter, *interfaceVersion, INTERFACE_VERSION);
        *interfaceVersion = INTERFACE_VERSION;
        return 0;
    }
    // Copies the whole struct, empty slots included, so nothing the caller's table held before
    // survives.
    memcpy(pFunctionTable, &table, sizeof(DLL_FUNCTIONS));
    return 1;
}

// Reports through LogAlert, not Metamod's channels, and tests the table pointer before the version
// pointer. The argument text is the parameter name to print in the null message, which differs
// between the two getters.
int HandOutEngineTable(const char* getter, const char* argument, const enginefuncs_t& table,
                       enginefuncs_t* pengfuncsFromEngine, int* interfaceVersion) {
    if (!pengfuncsFromEngine) {
        LogAlert("%s: %s called with null %s", g_PluginInfo.logtag, getter, argument);
        return 0;
    }
    if (!interfaceVersion) {
        LogAlert("%s: %s called with null interfaceVersion", g_PluginInfo.logtag, getter);
        return 0;
    }
    // Equality is required: a newer number is refused just like an older one.
    if (*interfaceVersion != ENGINE_INTERFACE_VERSION) {
        LogAlert("%s: %s version mismatch; requested=%d ours=%d", g_PluginInfo.logtag, getter, *interfaceVersion,
                 ENGINE_INTERFACE_VERSION);
        *interfaceVersion = ENGINE_INTERFACE_VERSION;
        return 0;
    }
    memcpy(pengfuncsFromEngine, &table, sizeof(enginefuncs_t));
    return 1;
}

}  // namespace

EMB_DLLEXPORT int GetEntityAPI2(DLL_FUNCTIONS* pFunctionTable, int* interfaceVersion) {
    return HandOutDllTable("GetEntityAPI2", g_DllFunctions, pFunctionTable, interfaceVersion);
}

EMB_DLLEXPORT int GetEntityAPI2_Post(DLL_FUNCTIONS* pFunctionTable, int* interfaceVersion) {
    return HandOutDllTable("GetEntityAPI2_Post", g_DllFunctionsPost, pFunctionTable, interfaceVersion);
}

EMB_DLLEXPORT int GetEngineFunctions(enginefuncs_t* pengfuncsFromEngine, int* interfaceVersion) {
    return HandOutEngineTable("GetEngineFunctions", "pengfuncsFromEngine", g_EngineFunctions, pengfuncsFromEngine,
                              interfaceVersion);
}

EMB_DLLEXPORT int GetEngineFunctions_Post(enginefuncs_t* pengfuncsFromEngine, int* interfaceVersion) {
    return HandOutEngineTable("GetEngineFunctions_Post", "pengfuncsFromEngine_Post", g_EngineFunctionsPost,
                              pengfuncsFromEngine, interfaceVersion);
}
