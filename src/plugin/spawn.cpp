// The Spawn hook: the world entity's spawn starts the map, once per map:
// the lasers' part (sprites, empty slots, a poll on the first frame), then
// the profiles, then the players file when it changed (before the players
// join again).
#include "config/player_file_sync.h"
#include "config/weapon_profiles.h"
#include "laser/laser_state.h"
#include "platform/hooks.h"
#include "platform/platform.h"
#include "plugin/init.h"

void StartMap() {
    StartLaserMap();
    LoadWeaponProfiles();
    SyncPlayerFile();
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
