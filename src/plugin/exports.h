// The eight entry points the library exports, and nothing else.
#pragma once

#include "sdk/sdk.h"

EMB_DLLEXPORT void EMB_ENGINE_API GiveFnptrsToDll(enginefuncs_t* pengfuncsFromEngine, globalvars_t* pGlobals);
EMB_DLLEXPORT int Meta_Query(const char* interfaceVersion, plugin_info_t** pPlugInfo, mutil_funcs_t* pMetaUtilFuncs);
EMB_DLLEXPORT int Meta_Attach(PLUG_LOADTIME now, META_FUNCTIONS* pFunctionTable, meta_globals_t* pMGlobals,
                              gamedll_funcs_t* pGamedllFuncs);
EMB_DLLEXPORT int Meta_Detach(PLUG_LOADTIME now, PL_UNLOAD_REASON reason);
EMB_DLLEXPORT int GetEntityAPI2(DLL_FUNCTIONS* pFunctionTable, int* interfaceVersion);
EMB_DLLEXPORT int GetEntityAPI2_Post(DLL_FUNCTIONS* pFunctionTable, int* interfaceVersion);
EMB_DLLEXPORT int GetEngineFunctions(enginefuncs_t* pengfuncsFromEngine, int* interfaceVersion);
EMB_DLLEXPORT int GetEngineFunctions_Post(enginefuncs_t* pengfuncsFromEngine, int* interfaceVersion);

// The eight as linked into a program that runs the plug-in in-process (a
// test, the static INI check), in any table with fields of these names.
template <typename Table>
Table LinkedExports() {
    Table t;
    t.GiveFnptrsToDll = &GiveFnptrsToDll;
    t.Meta_Query = &Meta_Query;
    t.Meta_Attach = &Meta_Attach;
    t.Meta_Detach = &Meta_Detach;
    t.GetEntityAPI2 = &GetEntityAPI2;
    t.GetEntityAPI2_Post = &GetEntityAPI2_Post;
    t.GetEngineFunctions = &GetEngineFunctions;
    t.GetEngineFunctions_Post = &GetEngineFunctions_Post;
    return t;
}
