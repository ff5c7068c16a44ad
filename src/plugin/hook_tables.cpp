// The four hook tables. Filled by name on a zeroed table, so a slot can never
// shift; built at compile time and never changed.
#include "plugin/hook_tables.h"

#include "platform/hooks.h"

namespace {

constexpr DLL_FUNCTIONS MakeDllFunctions() {
    DLL_FUNCTIONS t{};
    t.pfnSpawn = Spawn;
    t.pfnKeyValue = KeyValue;
    t.pfnClientDisconnect = ClientDisconnect;
    t.pfnClientPutInServer = ClientPutInServer;
    t.pfnClientCommand = ClientCommand;
    t.pfnServerDeactivate = ServerDeactivate;
    t.pfnPlayerPostThink = PlayerPostThink;
    t.pfnStartFrame = StartFrame;
    return t;
}

constexpr DLL_FUNCTIONS MakeDllFunctionsPost() {
    DLL_FUNCTIONS t{};
    t.pfnAddToFullPack = AddToFullPack_Post;
    return t;
}

constexpr enginefuncs_t MakeEngineFunctions() {
    enginefuncs_t t{};
    t.pfnMessageBegin = MessageBegin;
    t.pfnMessageEnd = MessageEnd;
    // All four integer writes reach the same handler with the written value.
    t.pfnWriteByte = WriteValue;
    t.pfnWriteChar = WriteValue;
    t.pfnWriteShort = WriteValue;
    t.pfnWriteLong = WriteValue;
    return t;
}

constexpr enginefuncs_t MakeEngineFunctionsPost() {
    enginefuncs_t t{};
    t.pfnCreateFakeClient = CreateFakeClient_Post;
    return t;
}

}  // namespace

const DLL_FUNCTIONS g_DllFunctions = MakeDllFunctions();
const DLL_FUNCTIONS g_DllFunctionsPost = MakeDllFunctionsPost();
const enginefuncs_t g_EngineFunctions = MakeEngineFunctions();
const enginefuncs_t g_EngineFunctionsPost = MakeEngineFunctionsPost();
