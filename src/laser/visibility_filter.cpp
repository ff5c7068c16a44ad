#include "config/settings.h"
#include "laser/frame_view.h"
#include "laser/laser_entities.h"
#include "laser/laser_reach.h"
#include "laser/laser_trace.h"
#include "laser/mod_rules.h"
#include "laser/player_slot.h"
#include "laser/visibility.h"
#include "platform/numbers.h"
#include "platform/hooks.h"
#include "platform/platform.h"

// The decision of the AddToFullPack post hook for one entity and one
// client. Every test before the plug-in takes the decision ends the same way
// (no opinion, 0), whatever their order, so the cheapest and most telling
// comes first: the entity's number in the table of laser entities.

namespace {

// Metamod always points orig_ret at the game's result in a post hook;
// without one there is nothing to refine. An entity the game hides is never
// made visible here.
inline bool GameSendsIt() {
    const int* gameResult = static_cast<const int*>(gpMetaGlobals->orig_ret);
    return gameResult != nullptr && *gameResult != 0;
}

inline int NoOpinion() {
    SetMetaResult(MRES_IGNORED);
    return 0;
}

// Moves this viewer's copy of its own laser to where the viewer aims now:
// between the game frame that placed the entity and this packing the view
// may have turned, and the muzzle offset would put the dot beside the
// crosshair. Out of line: its trace record and vectors would otherwise widen
// the stack frame of every laser entity's decision.
__attribute__((noinline)) void ReaimOwnLaser(const PlayerSlot& viewer, entity_state_t* state,
                                             const edict_t* ent, bool isDot) {
    const entvars_t& v = viewer.edict->v;
    g_engfuncs.pfnMakeVectors(v.v_angle);
    const Vector eye = v.origin + v.view_ofs;
    const Vector end = eye + Vector(gpGlobals->v_forward) * kLaserLength;

    TraceResult trace{};
    TraceLaserLine(eye, end, viewer.edict, &trace);
    const Vector h = trace.vecEndPos;
    state->origin = h;
    if (isDot)
        return;

    // The beam's far end travels in `angles`; the box must still span it.
    const Vector a = ent->v.angles;
    state->mins = Vector(Smaller(a.x, h.x), Smaller(a.y, h.y), Smaller(a.z, h.z)) - h;
    state->maxs = Vector(Larger(a.x, h.x), Larger(a.y, h.y), Larger(a.z, h.z)) - h;
}

// Whether another player's laser, which the side rules let this viewer see,
// is near enough to be sent. Without a reach (0, the default) this is one
// test of a byte of the snapshot.
inline bool WithinReach(const PlayerSlot& viewer, const PlayerSlot& owner) {
    return __builtin_expect(!g_Settings.limitDistance, 1) || !IsBeyondReach(viewer, owner, g_Settings.maxDistance);
}

// Whether a laser entity the game sends goes to a viewer who is alive.
inline int Decide(const PlayerSlot& viewer, const FrameView& frame, entity_state_t* state,
                  const edict_t* ent, const LaserOwner& owner) {
    // The entity is moved every frame; interpolating between two laser
    // positions makes the dot smear across the wall.
    state->eflags = static_cast<byte>(state->eflags & ~EFLAG_SLERP);

    if (g_Settings.allowSetOff && !viewer.showLasers)
        return 0;

    // Another player's laser: the side rules, then the reach. A player's own
    // laser is never too far: his beam starts at his gun, and his dot is
    // where he aims, however far that is.
    if (owner.slot != &viewer) {
        if (!g_Settings.enemySees && !frame.teammates[owner.index])
            return 0;
        return WithinReach(viewer, *owner.slot) ? 1 : 0;
    }

    const bool shown = owner.isDot ? g_Settings.showOwnDot : g_Settings.showOwnBeam;
    if (!shown)
        return 0;
    if (g_Settings.fixOwnPosition)
        ReaimOwnLaser(viewer, state, ent, owner.isDot);
    return 1;
}

}  // namespace

int FilterPackedEntity(entity_state_t* state, int e, edict_t* ent, edict_t* host, int player) {
    const LaserOwner owner = FindLaserOwner(e, ent);
    if (owner.slot == nullptr)
        return NoOpinion();
    // Players are never filtered, end entity or not.
    if (player != 0 || !GameSendsIt())
        return NoOpinion();

    FrameView& frame = ThisFrame();
    const PlayerSlot* viewer = frame.Viewer(host);
    // A dead or notarget viewer (spectating, in a cut-scene) gets exactly
    // what the game packed.
    if (!frame.IsAlive(*viewer))
        return NoOpinion();

    SetMetaResult(MRES_OVERRIDE);
    return Decide(*viewer, frame, state, ent, owner);
}
