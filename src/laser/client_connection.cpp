#include "laser/player_slot.h"
#include "laser/remembered_choices.h"
#include "platform/hooks.h"
#include "platform/platform.h"

void ClientPutInServer(edict_t* entity) {
    if (!IsMultiplayer()) {
        SetMetaResult(MRES_IGNORED);
        return;
    }
    PlayerSlot* slot = GetPlayerSlot(entity);
    slot->PutInServer(entity);
    ApplyRememberedChoice(*slot);
    SetMetaResult(static_cast<META_RES>(slot->hookResult));
}

void ClientDisconnect(edict_t* entity) {
    PlayerSlot* slot = ActiveSlotForHook(IsMultiplayer(), entity);
    if (slot == nullptr)
        return;
    RecordChoice(*slot);
    slot->Disconnect();
    SetMetaResult(static_cast<META_RES>(slot->hookResult));
}

// Bots made by the engine are taken here, at creation; their ClientPutInServer
// (when the game calls it) takes them again the same way.
edict_t* CreateFakeClient_Post(const char* /*netname*/) {
    if (!IsMultiplayer()) {
        SetMetaResult(MRES_IGNORED);
        return nullptr;
    }
    // orig_ret points at the engine's own result, the new bot's entity.
    void* result = gpMetaGlobals->orig_ret;
    edict_t* bot = result != nullptr ? *static_cast<edict_t**>(result) : nullptr;
    if (IsMissingEntity(bot)) {
        SetMetaResult(MRES_IGNORED);
        return nullptr;
    }
    PlayerSlot* slot = GetPlayerSlot(bot);
    slot->PutInServer(bot);
    SetMetaResult(static_cast<META_RES>(slot->hookResult));
    return nullptr;
}
