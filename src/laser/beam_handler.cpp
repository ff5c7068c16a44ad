#include "config/settings.h"
#include "laser/effect_entity.h"
#include "platform/numbers.h"
#include "platform/platform.h"

namespace {

// Beam types as the client reads them from the low bits of rendermode.
constexpr int kBeamEntPoint = 1;
constexpr int kBeamPoints = 0;

// The engine's beam code keeps the start entity and attachment in the low 12
// and high 4 bits of `sequence`, the end ones in `skin`.
constexpr int kBeamEntityMask = 0xFFF;
constexpr int kBeamAttachmentShift = 12;
constexpr int kBeamAttachmentMask = 0xF;

constexpr float kBeamScrollRate = 255.0f;

}  // namespace

void CBeamHandler::Create() {
    // Null also when the game library has no "beam" class.
    if (CreateNamed(g_EffectNames.beamClass) != nullptr) {
        entvars_t& v = entity->v;
        v.animtime = kBeamScrollRate;
        v.flags |= FL_CUSTOMENTITY;
        v.body = 0;  // no noise
        v.model = g_EffectNames.beamSprite;
        v.skin = 0;
        v.sequence = 0;
        v.rendermode = 0;
        v.modelindex = g_BeamModelIndex;
    }
}

void CBeamHandler::Update() {
    entvars_t* fields = PrepareUpdate();
    if (fields == nullptr)
        return;

    entvars_t& v = *fields;
    // A negative attachment means "no attachment": the beam then ends on the
    // muzzle point even when an end entity is set.
    const bool entPoint = endEntity != nullptr && endAttachment >= 0;

    const float scale = static_cast<float>(width) * g_Settings.beamSize;
    v.scale = scale > kWidestBeamScale ? kWidestBeamScale : scale;
    v.renderamt = static_cast<float>(brightness);
    v.origin = origin;

    Vector farCorner;
    if (entPoint) {
        v.rendermode = kBeamEntPoint;
        v.aiment = g_engfuncs.pfnPEntityOfEntIndex(endEntityIndex);
        v.sequence &= kBeamEntityMask;
        v.skin = ((endAttachment & kBeamAttachmentMask) << kBeamAttachmentShift) |
                 (endEntityIndex & kBeamEntityMask);
        // The box spans the end entity's origin, not its attachment: close
        // enough for visibility culling and needs no model query.
        farCorner = endEntity->v.origin;
    } else {
        v.rendermode = kBeamPoints;
        v.aiment = nullptr;
        v.angles = endPoint;
        v.sequence &= kBeamEntityMask;
        v.skin &= kBeamEntityMask;
        farCorner = endPoint;
    }

    // The box is relative to the entity's origin, which is the start point.
    const Vector& start = origin;
    v.mins = Vector(Smaller(start.x, farCorner.x), Smaller(start.y, farCorner.y),
                    Smaller(start.z, farCorner.z)) - start;
    v.maxs = Vector(Larger(start.x, farCorner.x), Larger(start.y, farCorner.y),
                    Larger(start.z, farCorner.z)) - start;
    Relink(v, true);

    if (!entPoint)
        v.spawnflags |= kSpawnflagTemporary;
}

void CBeamHandler::SetPoints(const Vector& start, const Vector& end) {
    origin = start;
    endPoint = end;
}

void CBeamHandler::SetEndEntity(edict_t* newEndEntity, int32_t attachment) {
    endEntity = newEndEntity;
    endAttachment = attachment;
    endEntityIndex = newEndEntity != nullptr ? g_engfuncs.pfnIndexOfEdict(newEndEntity) : 0;
}
