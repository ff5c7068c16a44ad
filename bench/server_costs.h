// What the standard Counter-Strike server pays for the lasers over a stretch
// of play, measured rather than timed: the bytes the laser entities add to
// every client's updates (the host's delta encoding, as the engine writes
// them) and the engine and game work done for them each frame. Three
// stretches: everybody still; everybody sweeping, each aim turning 90
// degrees a second; and typical play, the paths of
// scenarios/cs_typical_play.scn (aims drifting a few degrees a second, some
// players walking, some turning fast).
//   bench::ServerCosts still;
//   bench::MeasureServerCosts(bench::kCounterStrike, bench::Stretch::kStill, nullptr, &still, &error);
#pragma once

#include <string>
#include <vector>

#include "scenario.h"
#include "standard_server.h"

namespace bench {

enum class Stretch { kStill, kSweeping, kTypicalPlay };

// Frames measured in each stretch, after a second of standing still.
constexpr int kCostFrames = 400;

struct ServerCosts {
    // Per client and update, in bytes: the laser entities' headers, masks
    // and fields, and everything else of the packet entities.
    double laserBytes = 0.0;
    double otherBytes = 0.0;
    // Per frame: the plug-in's engine calls, and the game's AddToFullPack
    // calls for laser entities (one per laser and viewer, hidden or not).
    double traces = 0.0;         // pfnTraceLine
    double setOrigins = 0.0;     // pfnSetOrigin
    double setSizes = 0.0;       // pfnSetSize
    double pointContents = 0.0;  // pfnPointContents
    double laserPacks = 0.0;     // the game's AddToFullPack of a laser entity
    double cvarReads = 0.0;      // pfnCVarGetFloat, pfnCVarGetString, pfnCVarGetPointer
};

// The typical-play scenario as shipped, or false with a reason.
bool LoadTypicalPlay(sim::Scenario* scenario, std::string* error);

// Starts a standard server of `mod`, lets it stand a second, then runs
// kCostFrames frames of the stretch and averages. `typical` is needed for
// kTypicalPlay only. False with a reason when the server does not start.
bool MeasureServerCosts(const StandardMod& mod, Stretch stretch, const sim::Scenario* typical, ServerCosts* costs,
                        std::string* error);

// All three stretches on Counter-Strike, printed as one table with the
// targets beside the figures. `packInstructions`: the packing hook's
// instructions for an ordinary entity as the instruction count found them,
// negative when they were not counted. False when a server did not start.
bool PrintServerCosts(double packInstructions, std::string* error);

}  // namespace bench
