// The Spawn hook: the world entity's spawn starts the map, once per map:
// the lasers' part (sprites, empty slots, a poll on the first frame), then
// config's (the other laser plug-in's cvars looked up, the profiles, the
// players file when it changed).
#include "config/config_state.h"
#include "laser/laser_state.h"
#include "platform/hooks.h"
#include "platform/platform.h"
#include "plugin/init.h"

void StartMap() {
    StartLaserMap();
    StartConfigMap();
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
