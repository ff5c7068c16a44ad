// The slot checks every handler shares, and the handler for mods without
// team rules of their own.
#include "mods/mod_rule_classes.h"

#include "laser/player_slot.h"
#include "platform/platform.h"

const char* PlayerModel(const PlayerSlot* slot) {
    if (!IsUsableSlot(slot))
        return "";
    return UsableSlotModel(slot);
}

const char* UsableSlotModel(const PlayerSlot* slot) {
    // A player without an info buffer has no model value; the engine is not
    // asked to look a key up in a buffer that does not exist.
    char* buffer = g_engfuncs.pfnGetInfoKeyBuffer(slot->edict);
    if (buffer == nullptr)
        return "";
    const char* model = g_engfuncs.pfnInfoKeyValue(buffer, "model");
    return model ? model : "";
}

// Without known sides, everybody is on everybody's side; nothing is read.
int32_t CMODDefault::SideOf(const PlayerSlot&) {
    return 0;
}

bool CMODDefault::SameSide(int32_t, int32_t) {
    return true;
}

bool CMODDefault::MayShowLaser(PlayerSlot*) {
    return true;
}
