#include "laser/effect_entity.h"

#include "platform/platform.h"

const char* g_BeamSpritePath = "sprites/laserbeam.spr";
const char* g_DotSpritePath = "sprites/dot.spr";
int32_t g_BeamModelIndex = 0;

bool CBaseEffectEntityHandler::HasEntity() const {
    return !IsMissingEntity(entity);
}

// Entities are never freed here: the engine removes FL_KILLME entities at the
// end of the frame, and the handler forgets its pointer at once so that it can
// never touch the entity again.
void CBaseEffectEntityHandler::Destroy() {
    if (HasEntity()) {
        entity->v.flags |= FL_KILLME;
        entity->v.targetname = 0;
    }
    entity = nullptr;
}
