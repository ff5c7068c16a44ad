#include "laser/laser_trace.h"

#include "platform/platform.h"

// Every pass of the loop below skips the see-through entity the previous pass
// stopped on and so starts further along the line: either by the fraction it
// advanced or, when that was under 0.001, by a forced 4-unit step. Forced
// steps alone cross the whole 8192-unit laser in 2048 passes, and a real map
// has a handful of see-through brushes on one line, not thousands. The cap is
// therefore never reached by a real map; it only ends a trace whose engine
// answers never move it onward. The laser then ends where the last pass did.
const int kMaxTracePasses = 2048;

namespace {

// A pass that stopped this close to its start is nudged past the surface,
// which the skipped entity alone would not always get it through.
constexpr float kStuckFraction = 0.001f;
constexpr float kNudgeDistance = 4.0f;

// Monsters are ignored (the laser would otherwise stop on the player's own
// teammates' boxes) and so is the engine's glass flag: see-through is our
// own decision, made below from the brush's render settings.
constexpr int kTraceFlags = ignore_monsters | ignore_glass;

// The brush models of the map's own entities are named "*1", "*2", ...;
// everything else (the world, studio models, sprites) stops the laser.
bool IsMapBrushEntity(const edict_t* hit) {
    return STRING(hit->v.model)[0] == '*';
}

bool IsSeeThrough(const entvars_t& v) {
    if (v.renderamt == 0.0f && v.rendermode == kRenderTransTexture)
        return true;
    if (v.renderamt > 250.0f && v.rendermode == kRenderTransTexture)
        return false;
    if (v.renderamt == 0.0f)
        return false;
    if (v.rendermode == kRenderNormal)
        return false;
    return true;
}

}  // namespace

void TraceLaserLine(const Vector& start, const Vector& end, edict_t* skip, TraceResult* result) {
    // Local copies: the caller may hand in vectors that live in *result.
    const Vector lineStart = start;
    const Vector lineEnd = end;
    Vector direction;

    result->vecEndPos = lineStart;
    for (int pass = 0; pass < kMaxTracePasses; ++pass) {
        if (pass > 0 && result->flFraction < kStuckFraction)
            result->vecEndPos = result->vecEndPos + direction * kNudgeDistance;

        // The engine writes the result while it still reads the start point.
        const Vector passStart = result->vecEndPos;
        g_engfuncs.pfnTraceLine(passStart, lineEnd, kTraceFlags, skip, result);

        if (result->flFraction >= 1.0f)
            return;
        const edict_t* hit = result->pHit;
        // A partial trace without a hit entity has nothing to look through:
        // the laser ends there rather than reading through a null entity.
        if (hit == nullptr || !IsMapBrushEntity(hit) || !IsSeeThrough(hit->v))
            return;

        skip = result->pHit;
        if (pass == 0)
            direction = (lineEnd - lineStart).Normalize();
    }
}
