// The viewer filter's rules written out plainly, for tests that compare the
// plug-in's AddToFullPack post hook with them call by call: every question
// is asked anew at the moment of the call, the slots are searched one by one,
// teams and models are read from the engine, and nothing is remembered from
// one call to the next. Only what is not under test comes from the plug-in:
// the slots (g_Players) with their handlers' points, the switches as last
// polled (g_Settings) and the laser trace (TraceLaserLine).
#pragma once

#include <cstdint>
#include <map>
#include <tuple>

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

// What each viewer last received of each laser entity, and the rule that
// holds back a move too small to see, written out plainly: with a threshold
// of θ degrees (emberline_move_threshold as last polled; 0, less or NaN is
// none, more than 90 is 90), a laser the rules send is sent where the viewer
// last received it when
//   - the viewer received this very entity (edict and serial number) at its
//     previous pack, which sent it, at most kLifetime seconds ago, with the
//     same threshold, and neither the map nor the viewer's client changed
//     since (the test tells the model of those: Forget*);
//   - each judged point (the dot's origin; the beam's origin and its far
//     end, `angles`) moved by less than θ, seen from the viewer's eye: the
//     two lines of sight, to where the viewer has it and to where it is,
//     are less than θ apart, and the move along the new one is less than
//     sin θ times the point's distance (no jump along a line of sight);
// the beam then keeps its received box too. Every other pack is exact, but
// for a coordinate of a judged point that reaches the client as the same
// whole eighth of a unit as the one he received (the coordinate times 8, cut
// toward zero): that one is sent as he received it.
class ReceivedLasers {
public:
    static constexpr float kLifetime = 0.5f;

    struct Expected {
        Decision decision;       // what the plug-in must answer
        bool eitherWay = false;  // a move within rounding of the threshold:
        entity_state_t held;     // this state is right as well
        bool hadRecord = false;  // the viewer's last reception counted
        bool holds = false;      // the move is held back
    };

    // The answer for one pack, given the rules' exact one. `degrees` is the
    // threshold as last polled; `eye` the viewer's eye now.
    Expected Expect(const Decision& exact, const Packing& p, int viewer, const Vector& eye, float degrees,
                    float now);
    // What the plug-in answered to that pack: the state sent becomes what
    // the viewer holds.
    void Received(const Packing& p, int viewer, const Decision& exact, int result, const entity_state_t& sent,
                  float now);

    void ForgetAll() { received_.clear(); }
    void ForgetViewer(int viewer);

    // The largest angle, in degrees, between a judged point as sent and as
    // exact, seen from `eye`.
    static double SeenError(const entity_state_t& sent, const entity_state_t& exact, bool isDot, const Vector& eye);

private:
    using Key = std::tuple<int, const edict_t*, int>;  // viewer, entity, serial number
    struct Reception {
        entity_state_t state;
        float time;
    };
    std::map<Key, Reception> received_;
    double degrees_ = 0.0;  // the threshold the records were made under
};

}  // namespace visibility_model
