// Once per map, when the world entity spawns: precache the sprites, empty
// the player slots, poll the switches on the first frame, load the profiles.
#include "config/weapon_profiles.h"
#include "laser/effect_entity.h"
#include "laser/player_slot.h"
#include "laser/switch_poll.h"
#include "platform/platform.h"
#include "plugin/init.h"

void StartMap() {
    // Stock engines keep the very pointer handed to the precache for the
    // rest of the map, and SetModel compares against it: hand them strings
    // they own, which outlive this library should it be unloaded by force.
    AllocateEffectNames();
    g_BeamModelIndex = g_engfuncs.pfnPrecacheModel(STRING(g_EffectNames.beamSprite));
    g_engfuncs.pfnPrecacheModel(STRING(g_EffectNames.dotSprite));
    ResetPlayerSlots();
    // Just below the map's start time, so the map's first frame polls.
    g_NextPollTime = gpGlobals->time - 0.01f;
    LoadWeaponProfiles();
}

int Spawn(edict_t* entity) {
    if (!IsMultiplayer()) {
        SetMetaResult(MRES_IGNORED);
        return 0;
    }
    if (entity && EqualsIgnoringCase(STRING(entity->v.classname), "worldspawn"))
        StartMap();
    SetMetaResult(MRES_HANDLED);
    return 0;
}
