#include "mods/mod_select.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "config/game_dir.h"
#include "laser/frame_view.h"
#include "mods/mod_handlers.h"
#include "platform/platform.h"

int32_t g_ModId = kModOther;

namespace {

// The engine's call takes no buffer size. Real game directories are short,
// but the buffer is far larger than the 256 bytes a directory text may take,
// so an overlong text still lands inside it; the name is then cut to 255.
constexpr unsigned kEngineDirSize = 4096;
constexpr unsigned kNameSize = 256;

struct ModName {
    const char* gameDir;
    int32_t modId;
};

// Checked in this order; the first match wins.
constexpr ModName kModNames[] = {
    {"cstrike", kModCounterStrike}, {"tfc", kModTFC}, {"dod", kModDOD}, {"gearbox", kModGearbox}, {"ns", kModNS},
};

// The name starts after the last '/', which is looked for from the end down
// to position 1: a slash at position 0 alone is kept as part of the name,
// and a backslash is an ordinary character.
const char* LastComponent(const char* text) {
    const size_t length = strlen(text);
    for (size_t i = length; i-- > 1;)
        if (text[i] == '/')
            return text + i + 1;
    return text;
}

int32_t ModIdOf(const char* gameDir) {
    for (const ModName& mod : kModNames)
        if (EqualsIgnoringCase(gameDir, mod.gameDir))
            return mod.modId;
    return kModOther;
}

// A plain new-expression may take the allocation as never failing, and then
// a failed one would be written through; malloc lets us see the failure and
// answer null as callers expect.
template <typename Handler>
CBaseMODHandler* NewHandler() {
    void* memory = malloc(sizeof(Handler));
    if (memory == nullptr)
        return nullptr;
    return new (memory) Handler();
}

void ReleaseHandler(CBaseMODHandler* handler) {
    if (handler == nullptr)
        return;
    handler->~CBaseMODHandler();
    free(handler);
}

}  // namespace

void SelectModHandler() {
    char engineDir[kEngineDirSize];
    memset(engineDir, 0, sizeof(engineDir));
    g_engfuncs.pfnGetGameDir(engineDir);
    engineDir[sizeof(engineDir) - 1] = '\0';

    // Kept in fixed storage rather than on the heap: it lives as long as the
    // library and nothing would ever free it.
    static char name[kNameSize];
    CopyBounded(name, LastComponent(engineDir));
    g_GameDir = name;

    g_ModId = ModIdOf(name);
    ReplaceModHandler(CreateModHandler(g_ModId));
}

CBaseMODHandler* CreateModHandler(int32_t modId) {
    switch (modId) {
    case kModCounterStrike:
        return NewHandler<CMOD_CounterStrike>();
    case kModTFC:
        return NewHandler<CMOD_TFC>();
    case kModDOD:
        return NewHandler<CMOD_DOD>();
    case kModNS:
        return NewHandler<CMOD_NS>();
    default:
        // Opposing Force starts every map as plain deathmatch; its map may
        // switch it to capture-the-flag.
        return NewHandler<CMODDefault>();
    }
}

CBaseMODHandler* CreateCtfModHandler() {
    return NewHandler<CMOD_OP4CTF>();
}

void ReplaceModHandler(CBaseMODHandler* handler) {
    ReleaseHandler(g_ModHandler);
    g_ModHandler = handler;
    // Sides read by the old handler's rule mean nothing to the new one.
    ForgetFrameView();
}

void DestroyModHandler() {
    ReleaseHandler(g_ModHandler);
    g_ModHandler = nullptr;
    ForgetFrameView();
}
