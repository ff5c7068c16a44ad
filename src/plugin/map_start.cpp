// Once per map, when the world entity spawns: precache the sprites, empty
// the player slots, poll the switches on the first frame, load the profiles.
#include "config/weapon_profiles.h"
#include "laser/effect_entity.h"
#include "laser/player_slot.h"
#include "laser/switch_poll.h"
#include "platform/platform.h"
#include "plugin/init.h"

void StartMap() {
    g_BeamModelIndex = g_engfuncs.pfnPrecacheModel(g_BeamSpritePath);
    g_engfuncs.pfnPrecacheModel(g_DotSpritePath);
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
