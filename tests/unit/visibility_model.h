// The viewer filter's rules written out plainly, for tests that compare the
// plug-in's AddToFullPack post hook with them call by call: every question
// is asked anew at the moment of the call, the slots are searched one by one,
// teams and models are read from the engine, and nothing is remembered from
// one call to the next. Only what is not under test comes from the plug-in:
// the slots (g_Players) with their handlers' points, the switches as last
// polled (g_Settings) and the laser trace (TraceLaserLine).
#pragma once

#include <cstdint>

#include "laser/player_slot.h"
#include "sdk/sdk.h"

namespace visibility_model {

// How the running mod and map tell two players' sides.
enum class Sides {
    kEveryone,             // no sides: everybody is everybody's teammate
    kCounterStrikeModels,  // by the model's first letters; unknown counts as one side
    kCtfModels,            // capture-the-flag: 'c' and 'o' models against the rest
    kTeamsAndAllies,       // team numbers, and the first player's alliance mask
    kTeams,                // equal team numbers
};

// What the map told: the side rule and the alliance masks of teams 1 to 4.
struct Rules {
    Sides sides = Sides::kEveryone;
    int32_t allies[4] = {0, 0, 0, 0};
};

// The rule that decided a call, counted by tests so that they can tell their
// runs reached every rule.
enum class Path {
    kStandsAside,     // outside multiplayer or with the lasers off
    kViewerInactive,  // the host has no active slot
    kGameHides,       // the game does not send the entity
    kPlayer,          // players are never filtered
    kViewerNotAlive,  // dead or notarget viewers get what the game packed
    kNoLaser,         // no slot's beam or dot
    kSetOff,          // the viewer switched lasers off by chat
    kEnemySees,       // another player's laser, and enemies may see lasers
    kEnemyHidden,     // an enemy's laser
    kTeammate,        // a teammate's laser
    kBeyondReach,     // another player's laser the sides let through, too far away
    kOwnHidden,       // the viewer's own beam or dot, switched off for its owner
    kOwnAsPacked,     // the viewer's own laser, sent where it is
    kOwnDotReaimed,   // ... re-aimed from the viewer's eye
    kOwnBeamReaimed,
    kCount
};
const char* PathName(Path path);

// One call of the post hook: its arguments and what the game had decided.
struct Packing {
    const entity_state_t* state;  // as the game packed it
    int e;
    const edict_t* ent;
    const edict_t* host;
    int player;
    int gameResult;
};

struct Decision {
    META_RES mres = MRES_IGNORED;
    int result = 0;
    entity_state_t state;  // the packed state afterwards
    Path path = Path::kStandsAside;
    const PlayerSlot* owner = nullptr;  // the laser's owner, once found
    bool ownerIsDot = false;
    // The viewer is within a rounding of the reach: 0 and 1 are both right.
    bool atTheReach = false;
};

// Whether `handler` holds `ent`: the one place that says what holding means.
bool ModelHolds(const CBaseEffectEntityHandler& handler, const edict_t* ent);

// The expected outcome of one call. `engine` is the engine's own function
// table, through which teams, models and entity numbers are read.
Decision Decide(const enginefuncs_t& engine, const globalvars_t& globals, const Rules& rules, const Packing& p);

}  // namespace visibility_model
