#include "config/settings.h"
#include "laser/frame_view.h"
#include "laser/laser_entities.h"
#include "laser/laser_reach.h"
#include "laser/laser_trace.h"
#include "laser/mod_rules.h"
#include "laser/player_slot.h"
#include "laser/sent_lasers.h"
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
inline bool WithinReach(const FrameView& frame, const PlayerSlot& owner) {
    return __builtin_expect(!g_Settings.limitDistance, 1) || !IsBeyondReach(frame.eye, owner, g_Settings.maxDistance);
}

// Whether moving a laser's point from `sent` to `now` is less than the
// threshold seen from `eye`. With b = now - eye, d = now - sent (so that
// sent - eye is a = b - d) and the limit sin² of the threshold:
//   - the two lines of sight are less than the threshold apart,
//     |a × b|² < limit |a|² |b|², where |a × b|² = |d × b|² = |d|²|b|² - (b·d)²
//     and |a|² = |b|² - 2 b·d + |d|²;
//   - the move along the new line of sight is less than the sine times the
//     distance, (b·d)² < limit |b|⁴: this catches a point sliding along a
//     line of sight (a dot that jumps from a near door to the wall behind it
//     changes size and depth, not direction) and keeps the first test from
//     taking an angle near 180 degrees for a small one.
// Three dot products: no cross product, no root, no trigonometry.
__attribute__((always_inline)) inline bool MovesUnseen(const Vector& sent, const Vector& now, const Vector& eye, float limit) {
    const Vector b = now - eye;
    const Vector d = now - sent;
    const float bb = b.x * b.x + b.y * b.y + b.z * b.z;
    const float dd = d.x * d.x + d.y * d.y + d.z * d.z;
    const float bd = b.x * d.x + b.y * d.y + b.z * d.z;
    const float limitBB = limit * bb;
    return dd * bb - bd * bd < limitBB * (bb - 2.0f * bd + dd) && bd * bd < limitBB * bb;
}

// What a viewer whose slot is not known yet was not sent this time: the
// next pack of it is exact. Out of line: it looks the viewer up.
__attribute__((noinline)) void NotSentTo(const edict_t* host, const LaserOwner& owner) {
    if (SentLaser* sent = SentLaserFor(ThisFrame().Viewer(host)->index, owner.index, owner.isDot))
        sent->sent = false;
}

// A laser sent as it is: the points as the viewer will have them, without
// the bits of a coordinate that arrives as it did, become what he holds. Out
// of line: the held move, which most packs of a laser are, returns before it
// and keeps a smaller frame.
__attribute__((noinline)) void RecordExactSend(SentLaser& sent, entity_state_t* state, int e, const edict_t* ent,
                                               bool isDot, bool known) {
    if (known) {
        KeepWhatArrivesUnchanged(sent.origin, &state->origin);
        if (!isDot)
            KeepWhatArrivesUnchanged(sent.angles, &state->angles);
    }
    // A dot's record is only ever read for its origin.
    sent.origin = state->origin;
    if (!isDot) {
        sent.angles = state->angles;
        sent.mins = state->mins;
        sent.maxs = state->maxs;
    }
    sent.number = e;
    sent.serial = ent->serialnumber;
    sent.sent = true;
}

// Sends a laser that moved by less than the threshold, seen from the
// viewer's eye, where this viewer last received it; any other move is sent
// as it will arrive, and becomes what the viewer last received. The error a
// viewer sees thus never adds up past the threshold.
inline void SendOnlyVisibleMoves(SentLaser& sent, entity_state_t* state, int e, const edict_t* ent, bool isDot,
                                 const Vector& eye) {
    const float now = gpGlobals->time;
    const float limit = g_Settings.moveLimit;
    // A laser seen in the viewer's previous update, not long ago, still the
    // same entity.
    const bool known = sent.sent && sent.number == e && sent.serial == ent->serialnumber && now >= sent.time &&
                       now - sent.time <= kSentLaserLifetime;
    sent.time = now;
    if (known && MovesUnseen(sent.origin, state->origin, eye, limit) &&
        (isDot || MovesUnseen(sent.angles, state->angles, eye, limit))) {
        state->origin = sent.origin;
        if (!isDot) {
            state->angles = sent.angles;
            state->mins = sent.mins;
            state->maxs = sent.maxs;
        }
        return;
    }
    RecordExactSend(sent, state, e, ent, isDot, known);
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
        return WithinReach(frame, *owner.slot) ? 1 : 0;
    }

    const bool shown = owner.isDot ? g_Settings.showOwnDot : g_Settings.showOwnBeam;
    if (!shown)
        return 0;
    if (g_Settings.fixOwnPosition)
        ReaimOwnLaser(viewer, state, ent, owner.isDot);
    return 1;
}

// The decision, and with kHoldMoves what this viewer now holds of the laser
// (every pack of it tells), for moves too small to see to be held back. One
// body made twice, so that with the threshold at 0 the decision pays a
// single test for it.
template <bool kHoldMoves>
inline int FilterLaser(const LaserOwner& owner, entity_state_t* state, int e, edict_t* ent, edict_t* host,
                       int player) {
    // Players are never filtered, end entity or not.
    if (player != 0 || !GameSendsIt()) {
        if (kHoldMoves)
            NotSentTo(host, owner);
        return NoOpinion();
    }

    FrameView& frame = ThisFrame();
    const PlayerSlot* viewer = frame.Viewer(host);
    // A dead or notarget viewer (spectating, in a cut-scene) gets exactly
    // what the game packed.
    if (!frame.ViewerIsAlive()) {
        if (kHoldMoves)
            if (SentLaser* sent = SentLaserFor(viewer->index, owner.index, owner.isDot))
                sent->sent = false;
        return NoOpinion();
    }

    SetMetaResult(MRES_OVERRIDE);
    const int send = Decide(*viewer, frame, state, ent, owner);
    if (kHoldMoves) {
        if (SentLaser* sent = SentLaserFor(viewer->index, owner.index, owner.isDot)) {
            if (send != 0)
                SendOnlyVisibleMoves(*sent, state, e, ent, owner.isDot, frame.eye);
            else
                sent->sent = false;
        }
    }
    return send;
}

}  // namespace

int FilterPackedEntity(entity_state_t* state, int e, edict_t* ent, edict_t* host, int player) {
    const LaserOwner owner = FindLaserOwner(e, ent);
    if (owner.slot == nullptr)
        return NoOpinion();
    if (g_Settings.moveLimit > 0.0f)
        return FilterLaser<true>(owner, state, e, ent, host, player);
    return FilterLaser<false>(owner, state, e, ent, host, player);
}
