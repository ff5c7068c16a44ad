// Our declarations of the Metamod plug-in interface (version 5:13).
#pragma once

#include <cstdarg>

#include "platform.h"

#include "dllapi.h"
#include "enginefuncs.h"

#define META_INTERFACE_VERSION "5:13"

// The order is a ranking that plug-ins compare against: with now at PT_ANYTIME (3) and loadable at
// PT_STARTUP (1), now > loadable means it is too late to load.
enum PLUG_LOADTIME {
    PT_NEVER = 0,
    PT_STARTUP,     // should only be loaded/unloaded at initial hlds execution
    PT_CHANGELEVEL, // can be loaded/unloaded between maps
    PT_ANYTIME,     // can be loaded/unloaded at any time
    PT_ANYPAUSE     // can be loaded/unloaded at any time, and can be "paused"
};

enum PL_UNLOAD_REASON {
    PNL_NULL = 0,
    PNL_INI_DELETED,
    PNL_FILE_NEWER,
    PNL_COMMAND,
    PNL_CMD_FORCED,
    PNL_DELAYED,
    PNL_PLUGIN,
    PNL_PLG_FORCED,
    PNL_RELOAD
};

// Ordered by strength, so that the strongest answer among several plug-ins is the highest number.
// MRES_OVERRIDE still runs the original function but replaces its return value; MRES_SUPERCEDE
// skips the original.
enum META_RES {
    MRES_UNSET = 0,
    MRES_IGNORED,
    MRES_HANDLED,
    MRES_OVERRIDE,
    MRES_SUPERCEDE
};

struct plugin_info_t {
    const char* ifvers;
    const char* name;
    const char* version;
    const char* date;
    const char* author;
    const char* url;
    const char* logtag;
    PLUG_LOADTIME loadable;
    PLUG_LOADTIME unloadable;
};
// A plug-in identifies itself by the address of its own info record, so that record must stay in
// place while the plug-in is loaded.
typedef plugin_info_t* plid_t;

// How a hook and Metamod talk to each other: the hook sets mres before it returns, and reads what
// happened so far from prev_mres and status. The two return values are untyped pointers, to be
// cast to the hooked function's return type before reading.
struct meta_globals_t {
    META_RES mres;
    META_RES prev_mres;
    META_RES status;
    void* orig_ret;
    void* override_ret;
};

typedef int (*GETENTITYAPI_FN)(DLL_FUNCTIONS* pFunctionTable, int interfaceVersion);
// Takes the version by pointer, unlike the older form above, so the callee can write back the
// version it supports when the two differ.
typedef int (*GETENTITYAPI2_FN)(DLL_FUNCTIONS* pFunctionTable, int* interfaceVersion);
typedef int (*GETNEWDLLFUNCTIONS_FN)(NEW_DLL_FUNCTIONS* pFunctionTable, int* interfaceVersion);
typedef int (*GET_ENGINE_FUNCTIONS_FN)(enginefuncs_t* pengfuncsFromEngine, int* interfaceVersion);

// Each table comes as a pair: the plain entry's hooks run before the original function, the _Post
// entry's after it. A null entry means the plug-in has no hooks of that kind.
struct META_FUNCTIONS {
    GETENTITYAPI_FN pfnGetEntityAPI;
    GETENTITYAPI_FN pfnGetEntityAPI_Post;
    GETENTITYAPI2_FN pfnGetEntityAPI2;
    GETENTITYAPI2_FN pfnGetEntityAPI2_Post;
    GETNEWDLLFUNCTIONS_FN pfnGetNewDLLFunctions;
    GETNEWDLLFUNCTIONS_FN pfnGetNewDLLFunctions_Post;
    GET_ENGINE_FUNCTIONS_FN pfnGetEngineFunctions;
    GET_ENGINE_FUNCTIONS_FN pfnGetEngineFunctions_Post;
};

struct gamedll_funcs_t {
    DLL_FUNCTIONS* dllapi_table;
    NEW_DLL_FUNCTIONS* newapi_table;
};

struct hudtextparms_t {
    // Fractions of the screen, not pixels; -1 centres the text on that axis.
    float x, y;
    int effect;
    byte r1, g1, b1, a1;
    byte r2, g2, b2, a2;
    float fadeinTime, fadeoutTime, holdTime, fxTime;
    int channel;
};

enum ginfo_t { GINFO_NAME = 0, GINFO_DESC, GINFO_GAMEDIR, GINFO_DLL_FULLPATH, GINFO_DLL_FILENAME, GINFO_REALDLL_FULLPATH };

struct mutil_funcs_t {
    void (*pfnLogConsole)(plid_t plid, const char* fmt, ...);
    void (*pfnLogMessage)(plid_t plid, const char* fmt, ...);
    void (*pfnLogError)(plid_t plid, const char* fmt, ...);
    void (*pfnLogDeveloper)(plid_t plid, const char* fmt, ...);
    void (*pfnCenterSay)(plid_t plid, const char* fmt, ...);
    // tparms goes by value, so all 40 bytes of it are copied into the call and its layout must
    // match as exactly as the order of this table.
    void (*pfnCenterSayParms)(plid_t plid, hudtextparms_t tparms, const char* fmt, ...);
    void (*pfnCenterSayVarargs)(plid_t plid, hudtextparms_t tparms, const char* fmt, va_list ap);
    qboolean (*pfnCallGameEntity)(plid_t plid, const char* entStr, entvars_t* pev);
    int (*pfnGetUserMsgID)(plid_t plid, const char* msgname, int* size);
    const char* (*pfnGetUserMsgName)(plid_t plid, int msgid, int* size);
    const char* (*pfnGetPluginPath)(plid_t plid);
    const char* (*pfnGetGameInfo)(plid_t plid, ginfo_t tag);
    int (*pfnLoadPlugin)(plid_t plid, const char* cmdline, PLUG_LOADTIME now, void** plugin_handle);
    int (*pfnUnloadPlugin)(plid_t plid, const char* cmdline, PLUG_LOADTIME now, PL_UNLOAD_REASON reason);
    int (*pfnUnloadPluginByHandle)(plid_t plid, void* plugin_handle, PLUG_LOADTIME now, PL_UNLOAD_REASON reason);
    const char* (*pfnIsQueryingClientCvar)(plid_t plid, const edict_t* player);
    // Supplies the number to send with a client cvar query; it returns as requestID in
    // pfnCvarValue2.
    int (*pfnMakeRequestID)(plid_t plid);
    void (*pfnGetHookTables)(plid_t plid, enginefuncs_t** peng, DLL_FUNCTIONS** pdll, NEW_DLL_FUNCTIONS** pnewdll);
};

// The exported entry points, as Metamod looks them up by name.
typedef void (EMB_ENGINE_API* GIVE_ENGINE_FUNCTIONS_FN)(enginefuncs_t* pengfuncsFromEngine, globalvars_t* pGlobals);
// plinfo is an output: the plug-in stores the address of its own info record there. This call
// precedes attach, so no hooks are in place yet.
typedef int (*META_QUERY_FN)(const char* interfaceVersion, plugin_info_t** plinfo, mutil_funcs_t* pMetaUtilFuncs);
typedef int (*META_ATTACH_FN)(PLUG_LOADTIME now, META_FUNCTIONS* pFunctionTable, meta_globals_t* pMGlobals, gamedll_funcs_t* pGamedllFuncs);
typedef int (*META_DETACH_FN)(PLUG_LOADTIME now, PL_UNLOAD_REASON reason);

#if defined(__i386__) || defined(_M_IX86)
static_assert(sizeof(plugin_info_t) == 36, "plugin_info_t layout");
// Three enums and two pointers, 4 bytes each. Unlike the block in engine_types.h, this one is also
// checked by 32-bit MSVC.
static_assert(sizeof(meta_globals_t) == 20, "meta_globals_t layout");
static_assert(sizeof(META_FUNCTIONS) == 32, "META_FUNCTIONS layout");
#endif
