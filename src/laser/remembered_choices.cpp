/*
 * Copies laserAllowed and showLasers between a player's slot and a table keyed by auth ID, and
 * leaves both alone while RememberIsOn() is false.
 */
#include "laser/remembered_choices.h"

#include "config/player_file_sync.h"
#include "config/player_memory.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace {

// The ID of a human player in the slot, or null: bots and proxies are
// never remembered, whatever the engine calls them.
const char* HumanAuthId(const PlayerSlot& slot) {
    // IsUsableSlot must come first: it rules out a missing edict before the flags are read through
    // it.
    if (!IsUsableSlot(&slot) || (slot.edict->v.flags & (FL_FAKECLIENT | FL_PROXY)) != 0)
        return nullptr;
    return g_engfuncs.pfnGetPlayerAuthId(slot.edict);
}

void Record(const PlayerSlot& slot) {
    const char* authId = HumanAuthId(slot);
    if (authId && !RememberChoice(authId, RememberedChoice{slot.laserAllowed, slot.showLasers}))
        ENGINE_CONSOLE("[%s] No memory for the table of players: %s's choice is not remembered\n", kLogTag,
                       authId);
}

}  // namespace

void ApplyRememberedChoice(PlayerSlot& slot) {
    if (!slot.active || !RememberIsOn())
        return;
    const char* authId = HumanAuthId(slot);
    RememberedChoice choice;
    // Without an ID or a stored entry, the slot keeps the values PutInServer set.
    if (authId && RecallChoice(authId, &choice)) {
        slot.laserAllowed = choice.laserAllowed;
        slot.showLasers = choice.showLasers;
    }
}

void RecordChoice(const PlayerSlot& slot) {
    // Disconnect clears active, so a call after it would record nothing.
    if (slot.active && RememberIsOn())
        Record(slot);
}

void RememberPlayersAndSave() {
    if (!RememberIsOn())
        return;
    // Read before the loop, so that the choices now in the slots are recorded last.
    SyncPlayerFile();
    for (int i = 1; i < kSlotCount; ++i)
        if (g_Players[i].active)
            Record(g_Players[i]);
    SavePlayerFileIfChanged();
}
