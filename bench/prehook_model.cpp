// A pre-hook design for AddToFullPack, built into a copy of the plug-in for
// emberline_prehook_count only, never shipped: one pre hook for every entity
// instead of the post hook. An entity that is no laser is left alone at once;
// a laser the viewer must not see is superseded with 0, so the game never
// packs it; a laser the viewer sees is packed by the game's own function
// (Metamod's table of the game), adjusted as the post hook adjusts it, and
// superseded with the game's answer. emberline_prehook_count checks that the
// client gets from it exactly what it gets from the post hook before it
// counts anything.
#include "config/settings.h"
#include "laser/frame_view.h"
#include "laser/laser_entities.h"
#include "laser/laser_reach.h"
#include "laser/laser_trace.h"
#include "laser/start_frame.h"
#include "platform/numbers.h"
#include "platform/platform.h"

namespace {

// The post hook's re-aim of the viewer's own laser, on the state the game
// just packed.
__attribute__((noinline)) void ReaimOwnLaser(const PlayerSlot& viewer, entity_state_t* state, const edict_t* ent,
                                             bool isDot) {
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
    const Vector a = ent->v.angles;
    state->mins = Vector(Smaller(a.x, h.x), Smaller(a.y, h.y), Smaller(a.z, h.z)) - h;
    state->maxs = Vector(Larger(a.x, h.x), Larger(a.y, h.y), Larger(a.z, h.z)) - h;
}

// The post hook's decision, taken before the game packs anything.
inline bool Shows(const PlayerSlot& viewer, const FrameView& frame, const LaserOwner& owner) {
    if (g_Settings.allowSetOff && !viewer.showLasers)
        return false;
    if (owner.slot != &viewer) {
        if (!g_Settings.enemySees && !frame.teammates[owner.index])
            return false;
        return __builtin_expect(!g_Settings.limitDistance, 1) ||
               !IsBeyondReach(frame.eye, *owner.slot, g_Settings.maxDistance);
    }
    return owner.isDot ? g_Settings.showOwnDot : g_Settings.showOwnBeam;
}

inline int LeaveAlone() {
    SetMetaResult(MRES_IGNORED);
    return 0;
}

int PackLaser(entity_state_t* state, int e, edict_t* ent, edict_t* host, int hostflags, int player,
              unsigned char* pSet) {
    const LaserOwner owner = FindLaserOwner(e, ent);
    // Players are never filtered; an earlier plug-in's own answer stands.
    if (owner.slot == nullptr || player != 0 || gpMetaGlobals->status >= MRES_OVERRIDE)
        return LeaveAlone();
    FrameView& frame = ThisFrame();
    const PlayerSlot* viewer = frame.Viewer(host);
    if (!frame.IsAlive(*viewer))
        return LeaveAlone();

    SetMetaResult(MRES_SUPERCEDE);
    if (!Shows(*viewer, frame, owner))
        return 0;
    const int sent = gpGamedllFuncs->dllapi_table->pfnAddToFullPack(state, e, ent, host, hostflags, player, pSet);
    if (sent == 0)
        return 0;
    state->eflags = static_cast<byte>(state->eflags & ~EFLAG_SLERP);
    if (owner.slot == viewer && g_Settings.fixOwnPosition)
        ReaimOwnLaser(*viewer, state, ent, owner.isDot);
    return sent;
}

}  // namespace

EMB_DLLEXPORT EMB_KEEP_CALLS int ModelAddToFullPack(entity_state_t* state, int e, edict_t* ent, edict_t* host,
                                                    int hostflags, int player, unsigned char* pSet) {
    if (!g_FrameHasLasers || __builtin_expect(IsNoLaserEntity(e, ent), 1))
        return LeaveAlone();
    return PackLaser(state, e, ent, host, hostflags, player, pSet);
}
