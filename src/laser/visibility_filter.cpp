#include "config/settings.h"
#include "laser/effect_index.h"
#include "laser/hooks.h"
#include "laser/laser_trace.h"
#include "laser/mod_handler.h"
#include "laser/player_slot.h"
#include "laser/visibility.h"
#include "platform/platform.h"

// The engine calls the AddToFullPack post hook for every entity and every
// client, every frame. Almost every call is for an entity that is no laser,
// so the tests that need neither the viewer nor the engine come first: they
// give the same answer (no opinion, return 0) whichever order they run in,
// and they spare the non-laser path every engine call.

namespace {

constexpr float kLaserLength = 8192.0f;

inline float Smaller(float a, float b) { return b < a ? b : a; }
inline float Larger(float a, float b) { return b > a ? b : a; }

// The tests of the filter that look only at the packed entity. True when it
// is a laser entity that the game library is about to send.
inline bool FindSentLaser(const edict_t* ent, int player, EffectOwner* owner) {
    // Metamod always points orig_ret at the game's result in a post hook;
    // without one there is nothing to refine.
    const int* gameResult = static_cast<const int*>(gpMetaGlobals->orig_ret);
    if (gameResult == nullptr || *gameResult == 0)
        return false;  // hidden by the game: never made visible here
    if (player != 0)
        return false;  // players are never filtered, end entity or not
    return FindEffectOwner(ent, owner);
}

// Moves this viewer's copy of its own laser to where the viewer aims now:
// between the game frame that placed the entity and this packing the view
// may have turned, and the muzzle offset would put the dot beside the
// crosshair.
void ReaimOwnLaser(const PlayerSlot& viewer, entity_state_t* state, const edict_t* ent,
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

    // The beam's far end travels in `angles`; the box must still span it.
    const Vector a = ent->v.angles;
    state->mins = Vector(Smaller(a.x, h.x), Smaller(a.y, h.y), Smaller(a.z, h.z)) - h;
    state->maxs = Vector(Larger(a.x, h.x), Larger(a.y, h.y), Larger(a.z, h.z)) - h;
}

// The decision for a laser entity the game sends, once the owner is known.
// Leaves the result code in the viewer's slot.
int DecideForViewer(PlayerSlot& viewer, entity_state_t* state, const edict_t* ent,
                    const EffectOwner& owner) {
    // A dead or notarget viewer (spectating, in a cut-scene) gets exactly
    // what the game packed.
    if (!viewer.IsAlive())
        return 0;

    viewer.hookResult = MRES_OVERRIDE;
    // The entity is moved every frame; interpolating between two laser
    // positions makes the dot smear across the wall.
    state->eflags = static_cast<byte>(state->eflags & ~EFLAG_SLERP);

    if (g_Settings.allowSetOff && !viewer.showLasers)
        return 0;

    if (owner.slot != &viewer) {
        if (g_Settings.enemySees)
            return 1;
        return IsEnemyOf(&viewer, owner.slot) ? 0 : 1;
    }

    const bool shown = owner.isDot ? g_Settings.showOwnDot : g_Settings.showOwnBeam;
    if (!shown)
        return 0;
    if (g_Settings.fixOwnPosition)
        ReaimOwnLaser(viewer, state, ent, owner.isDot);
    return 1;
}

}  // namespace

bool FindEffectOwner(const edict_t* ent, EffectOwner* owner) {
    *owner = EffectOwner();
    if (ent == nullptr)
        return false;
    int holder = FindEffectHolder(ent);
    if (holder < 0)
        return false;
    // The index is kept in step by every write of a handler's pointer; the
    // pointer itself still has the last word, and the slots are searched
    // should the two ever disagree.
    if (EffectHolderEntity(holder) != ent) {
        holder = -1;
        for (int h = 0; h < kSlotCount * 2 && holder < 0; ++h)
            if (EffectHolderEntity(h) == ent)
                holder = h;
        if (holder < 0)
            return false;
    }
    owner->slot = &g_Players[EffectHolderSlot(holder)];
    owner->isBeam = !EffectHolderIsDot(holder);
    owner->isDot = EffectHolderIsDot(holder);
    return true;
}

bool IsEnemyOf(PlayerSlot* viewer, PlayerSlot* other) {
    return g_ModHandler != nullptr && !g_ModHandler->IsTeammate(viewer, other);
}

int PlayerSlot::FilterPackedEntity(entity_state_t* state, int /*e*/, edict_t* ent,
                                   int /*hostflags*/, int player, unsigned char* /*pSet*/) {
    hookResult = MRES_IGNORED;
    EffectOwner owner;
    if (!FindSentLaser(ent, player, &owner))
        return 0;
    return DecideForViewer(*this, state, ent, owner);
}

int AddToFullPack_Post(entity_state_t* state, int /*e*/, edict_t* ent, edict_t* host,
                       int /*hostflags*/, int player, unsigned char* /*pSet*/) {
    if (!IsMultiplayer() || !g_Settings.lasersOn) {
        SetMetaResult(MRES_IGNORED);
        return 1;
    }
    // Same outcome as looking up the viewer first (no opinion, 0), without
    // the two engine calls of the look-up for every non-laser entity.
    EffectOwner owner;
    if (!FindSentLaser(ent, player, &owner)) {
        SetMetaResult(MRES_IGNORED);
        return 0;
    }
    PlayerSlot* viewer = GetPlayerSlot(host);
    if (!viewer->active) {
        SetMetaResult(MRES_IGNORED);
        return 0;
    }
    viewer->hookResult = MRES_IGNORED;
    const int send = DecideForViewer(*viewer, state, ent, owner);
    SetMetaResult(static_cast<META_RES>(viewer->hookResult));
    return send;
}
