#include "mods/mod_select.h"

#include <cstdlib>
#include <new>

#include "laser/mod_rules.h"
#include "mods/mod_rule_classes.h"
#include "platform/game_dir.h"
#include "platform/platform.h"

int32_t g_ModId = kModOther;

namespace {

struct ModName {
    const char* gameDir;
    int32_t modId;
};

// Checked in this order; the first match wins.
constexpr ModName kModNames[] = {
    {"cstrike", kModCounterStrike}, {"tfc", kModTFC}, {"dod", kModDOD}, {"gearbox", kModGearbox}, {"ns", kModNS},
};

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
    FindGameDir();
    g_ModId = ModIdOf(g_GameDir);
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
    ReleaseHandler(InstallModHandler(handler));
}

void DestroyModHandler() {
    ReleaseHandler(InstallModHandler(nullptr));
}
