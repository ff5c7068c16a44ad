#include "laser/effect_entity.h"

#include "laser/laser_entities.h"
#include "platform/platform.h"

const char* g_BeamSpritePath = "sprites/laserbeam.spr";
const char* g_DotSpritePath = "sprites/dot.spr";
int32_t g_BeamModelIndex = 0;
EffectNames g_EffectNames;

namespace {

// Class names of the game library's entities we draw with.
constexpr char kBeamClassName[] = "beam";
constexpr char kDotClassName[] = "func_wall";

}  // namespace

void AllocateEffectNames() {
    g_EffectNames.beamClass = g_engfuncs.pfnAllocString(kBeamClassName);
    g_EffectNames.dotClass = g_engfuncs.pfnAllocString(kDotClassName);
    g_EffectNames.beamSprite = g_engfuncs.pfnAllocString(g_BeamSpritePath);
    g_EffectNames.dotSprite = g_engfuncs.pfnAllocString(g_DotSpritePath);
}

// An edict that is not free and still has the serial number it had when we
// took it is the one we took; the engine told its number then, and number 0
// is the world.
bool CBaseEffectEntityHandler::HasEntity() const {
    if (entity == nullptr || entity->free || entity->serialnumber != entitySerial)
        return false;
    return entityNumber != 0;
}

void CBaseEffectEntityHandler::Hold(edict_t* newEntity) {
    Forget();
    if (newEntity == nullptr)
        return;
    entity = newEntity;
    entitySerial = newEntity->serialnumber;
    entityNumber = g_engfuncs.pfnIndexOfEdict(newEntity);
    ListLaserEntity(*this);
}

void CBaseEffectEntityHandler::Forget() {
    UnlistLaserEntity(*this);
    entity = nullptr;
    entityNumber = 0;
    entitySerial = 0;
    linked = false;
}

// Entities are never freed here: the engine removes FL_KILLME entities at the
// end of the frame, and the handler forgets its pointer at once so that it can
// never touch the entity again. An edict that is no longer ours is left alone.
void CBaseEffectEntityHandler::Destroy() {
    if (HasEntity()) {
        entity->v.flags |= FL_KILLME;
        entity->v.targetname = 0;
    }
    Forget();
}

void CBaseEffectEntityHandler::StartMap() {
    Forget();
    creationWindowStart = 0.0f;
    creationsInWindow = 0;
}

edict_t* CBaseEffectEntityHandler::CreateNamed(string_t className) {
    Destroy();  // ours is marked for removal; one that is no longer ours is let go
    brightness = 75;
    // No names before the first map start; past the budget the handler waits.
    if (className == 0 || !TakeCreation())
        return nullptr;
    Hold(g_engfuncs.pfnCreateNamedEntity(className));
    return entity;
}

entvars_t* CBaseEffectEntityHandler::PrepareUpdate() {
    if (!HasEntity())
        Create();
    if (entity == nullptr)
        return nullptr;
    entity->v.rendercolor = Vector(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue));
    return &entity->v;
}

bool CBaseEffectEntityHandler::TakeCreation() {
    const float now = gpGlobals->time;
    // A new window when the last one is over, and when the time went back
    // (a new map restarts the clock).
    const bool inWindow = now >= creationWindowStart && now - creationWindowStart < kCreationWindow;
    if (!inWindow) {
        creationWindowStart = now;
        creationsInWindow = 0;
    }
    if (creationsInWindow >= kCreationBudget)
        return false;
    ++creationsInWindow;
    return true;
}
