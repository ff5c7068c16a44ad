#include <cmath>

#include "config/settings.h"
#include "laser/effect_entity.h"
#include "platform/platform.h"

void CDotHandler::Create() {
    // Null also when the game library has no "func_wall" class.
    if (CreateNamed(g_EffectNames.dotClass) != nullptr) {
        entvars_t& v = entity->v;
        v.renderamt = 255.0f;
        v.movetype = MOVETYPE_NONE;
        v.solid = SOLID_NOT;
        v.rendermode = kRenderGlow;
        v.renderfx = kRenderFxNoDissipation;
        g_engfuncs.pfnSetModel(entity, STRING(g_EffectNames.dotSprite));
    }
}

void CDotHandler::Update() {
    entvars_t* fields = PrepareUpdate();
    if (fields == nullptr)
        return;

    entvars_t& v = *fields;
    // Maps brightness 0..255 onto 125..255 so that even a dim dot glows.
    v.renderamt = static_cast<float>(std::trunc(brightness * 130.0 / 255.0 + 125.0));
    v.scale = static_cast<float>(width / 10.0 * g_Settings.dotSize);
    v.origin = origin;
    v.spawnflags |= kSpawnflagTemporary;
    // The dot's box is the sprite's, set by the engine with its model.
    Relink(v, false);
}
