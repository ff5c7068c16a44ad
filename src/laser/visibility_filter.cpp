#include "config/settings.h"
#include "laser/effect_index.h"
#include "laser/hooks.h"
#include "laser/laser_trace.h"
#include "laser/mod_handler.h"
#include "laser/player_slot.h"
#include "laser/visibility.h"
#include "mods/same_team.h"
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

// Metamod always points orig_ret at the game's result in a post hook;
// without one there is nothing to refine. An entity the game hides is never
// made visible here.
inline bool GameSendsIt() {
    const int* gameResult = static_cast<const int*>(gpMetaGlobals->orig_ret);
    return gameResult != nullptr && *gameResult != 0;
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

// IsEnemyOf for a viewer whose entity the caller has just found present.
inline bool IsEnemyOfKnowing(PlayerSlot* viewer, PlayerSlot* other, const edict_t* present) {
    CBaseMODHandler* handler = g_ModHandler;
    if (handler == nullptr)
        return false;
    switch (handler->teamRule) {
    case CBaseMODHandler::TeamRule::kEveryone:
        return false;
    case CBaseMODHandler::TeamRule::kSameTeamNumber:
        return !BothUsableAndSameTeam(viewer, other, present);
    default:
        return !handler->IsTeammate(viewer, other);
    }
}

// The decision for a laser entity the game sends, for a viewer that is alive:
// from here on the plug-in decides (MRES_OVERRIDE).
// `present` is the viewer's entity when the caller has just found it present.
inline int DecideForLivingViewer(PlayerSlot& viewer, entity_state_t* state, const edict_t* ent,
                                 PlayerSlot* owner, bool isDot, const edict_t* present) {
    // The entity is moved every frame; interpolating between two laser
    // positions makes the dot smear across the wall.
    state->eflags = static_cast<byte>(state->eflags & ~EFLAG_SLERP);

    if (g_Settings.allowSetOff && !viewer.showLasers)
        return 0;

    if (owner != &viewer) {
        if (g_Settings.enemySees)
            return 1;
        return IsEnemyOfKnowing(&viewer, owner, present) ? 0 : 1;
    }

    const bool shown = isDot ? g_Settings.showOwnDot : g_Settings.showOwnBeam;
    if (!shown)
        return 0;
    if (g_Settings.fixOwnPosition)
        ReaimOwnLaser(viewer, state, ent, isDot);
    return 1;
}

// The owner of a listed entity when the index and the handler disagree,
// which by construction never happens; the search of the slots decides.
__attribute__((noinline)) PlayerSlot* SearchedOwner(const edict_t* ent, bool* isDot) {
    EffectOwner owner;
    if (!FindEffectOwner(ent, &owner))
        return nullptr;
    *isDot = owner.isDot;
    return owner.slot;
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
    return IsEnemyOfKnowing(viewer, other, nullptr);
}

int PlayerSlot::FilterPackedEntity(entity_state_t* state, int /*e*/, edict_t* ent,
                                   int /*hostflags*/, int player, unsigned char* /*pSet*/) {
    hookResult = MRES_IGNORED;
    if (!GameSendsIt())
        return 0;
    if (player != 0)
        return 0;  // players are never filtered, end entity or not
    // A dead or notarget viewer (spectating, in a cut-scene) gets exactly
    // what the game packed.
    if (!IsAlive())
        return 0;
    EffectOwner owner;
    if (!FindEffectOwner(ent, &owner))
        return 0;
    hookResult = MRES_OVERRIDE;
    return DecideForLivingViewer(*this, state, ent, owner.slot, owner.isDot, nullptr);
}

int AddToFullPack_Post(entity_state_t* state, int /*e*/, edict_t* ent, edict_t* host,
                       int /*hostflags*/, int player, unsigned char* /*pSet*/) {
    if (!IsMultiplayer() || !g_Settings.lasersOn) {
        SetMetaResult(MRES_IGNORED);
        return 1;
    }
    // The side-effect-free tests of FilterPackedEntity, cheapest and most
    // telling first: in any order they give the same outcome as looking up
    // the viewer first (no opinion, 0). Almost every entity leaves at the
    // index.
    const int holder = player == 0 && ent != nullptr ? FindEffectHolder(ent) : -1;
    if (__builtin_expect(holder < 0, 1) || !GameSendsIt()) {
        SetMetaResult(MRES_IGNORED);
        return 0;
    }

    bool isDot = EffectHolderIsDot(holder);
    PlayerSlot* owner = &g_Players[EffectHolderSlot(holder)];
    if (__builtin_expect(EffectHolderEntity(holder) != ent, 0)) {
        owner = SearchedOwner(ent, &isDot);
        if (owner == nullptr) {
            SetMetaResult(MRES_IGNORED);
            return 0;
        }
    }
    PlayerSlot* viewer = GetViewerSlot(host);
    // The viewer's slot is not slot 0, so the look-up found host present.
    if (__builtin_expect(!viewer->active, 0) || __builtin_expect(!viewer->IsAlive(host), 0)) {
        if (viewer->active)
            viewer->hookResult = MRES_IGNORED;
        SetMetaResult(MRES_IGNORED);
        return 0;
    }
    viewer->hookResult = MRES_OVERRIDE;
    const int send = DecideForLivingViewer(*viewer, state, ent, owner, isDot, host);
    SetMetaResult(MRES_OVERRIDE);
    return send;
}
