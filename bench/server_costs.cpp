/*
 * Runs a standard server through a stretch of scripted player movement, counts the laser traffic
 * and engine calls it causes, and prints the averages beside fixed targets. For each measurement a
 * fresh server is started and left to settle, then its counters are zeroed. After that, each frame
 * poses the players, runs the server and adds up what every viewer was sent. The printing function
 * measures all three stretches before it writes its table, so a failed run leaves no partial
 * output.
 */
#include "server_costs.h"

#include <cmath>
#include <cstdio>

#include "aim_path.h"
#include "scenario_parser.h"

namespace bench {

namespace {

// The lasers' bytes per client and update on this server before anything
// cut them (every laser entity packed exactly as it stands, each move sent
// in full), rounded up to the next hundredth: the targets are set from them.
constexpr double kTypicalBytesBefore = 282.74;
constexpr double kSweepingBytesBefore = 314.65;
// The packing hook's cost for an entity that is no laser.
constexpr double kOrdinaryPackTarget = 43.0;

// Sweeping: the yaw runs 45 degrees either side of the lane at 90 degrees a
// second, each player a tenth of a second behind the one before.
float SweepYaw(int player, double time) {
    // Player 5 at time 1.0 has phase 1.5, halfway through the return sweep, which gives yaw 45 -
    // 90 * 0.5 = 0.
    const double phase = std::fmod(time + 0.1 * player, 2.0);  // one sweep there and back
    return static_cast<float>(phase < 1.0 ? -45.0 + 90.0 * phase : 45.0 - 90.0 * (phase - 1.0));
}

// Moves the players along one stretch. It borrows the server and the scenario, so both must
// outlive it; the scenario may be null unless the stretch is typical play.
class Stretcher {
public:
    Stretcher(StandardServer& standard, Stretch stretch, const sim::Scenario* typical)
        : standard_(standard), stretch_(stretch), typical_(typical) {
        // Players are numbered from 1, so slot 0 of the array stays unused. The server must have
        // started by now, or there are no aims to remember.
        for (int i = 1; i <= kPlayers; ++i)
            start_[i] = standard.server().Player(i).vars().v_angle;
    }

    // Each pose is worked out from the time alone, not from the previous pose, so no error builds
    // up over the frames. A still stretch falls through both branches and touches nobody.
    void Pose(double time) {
        host::Server& server = standard_.server();
        for (int i = 1; i <= kPlayers; ++i) {
            host::Player p = server.Player(i);
            if (stretch_ == Stretch::kSweeping) {
                p.SetViewAngles(Vector(start_[i].x, SweepYaw(i, time), 0.0f));
            } else if (stretch_ == Stretch::kTypicalPlay) {
                const sim::PlayerDef* def = typical_->FindPlayer(i);
                // A player the scenario does not define keeps the place and aim given at the
                // start.
                if (!def)
                    continue;
                const Vector origin = sim::OriginAt(*def, time);
                if (p.vars().origin != origin)
                    p.SetOrigin(origin);
                // The aim is computed after the move because it starts from the player's current
                // eye position.
                p.SetViewAngles(sim::ViewAnglesAt(def->aim, time, p.Eye()));
            }
        }
    }

private:
    StandardServer& standard_;
    Stretch stretch_;
    const sim::Scenario* typical_;
    Vector start_[kPlayers + 1];
};

const char* NameOf(Stretch stretch) {
    switch (stretch) {
    case Stretch::kStill:
        return "still";
    case Stretch::kSweeping:
        return "sweeping";
    // Any value added to the enum without its own case would also be labelled typical play.
    default:
        return "typical play";
    }
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

// The scenario is written only on success; a parse failure fills in the error alone.
bool LoadTypicalPlay(sim::Scenario* scenario, std::string* error) {
    sim::ParseResult parsed =
        sim::ParseScenarioFile(std::string(EMBERLINE_SOURCE_DIR) + "/scenarios/cs_typical_play.scn");
    if (!parsed.ok) {
        *error = parsed.error;
        return false;
    }
    *scenario = parsed.scenario;
    return true;
}

// The costs are filled in only at the very end, so they keep their old values when this returns
// false.
bool MeasureServerCosts(const StandardMod& mod, Stretch stretch, const sim::Scenario* typical, ServerCosts* costs,
                        std::string* error) {
    // Checked before the costly server start. A scenario made for cstrike is refused for a dod
    // server, for instance.
    if (stretch == Stretch::kTypicalPlay && (!typical || typical->gameDir != mod.gameDir)) {
        *error = std::string("no typical play for ") + mod.gameDir;
        return false;
    }
    StandardServer standard(mod);
    if (!standard.Start(error))
        return false;
    host::Server& server = standard.server();
    // Every poll, every first creation and every client's full update behind us.
    server.RunFor(1.0f);

    Stretcher stretcher(standard, stretch, typical);
    host::Engine& engine = server.engine();
    // Zeroed after the settling second, so that loading, joining and first creation do not count
    // towards the averages.
    engine.ResetCallCounts();
    server.game().ResetPackCalls();
    double laserBits = 0.0, otherBits = 0.0;
    long updates = 0;
    const double frametime = server.globals().frametime;
    for (int frame = 0; frame < kCostFrames; ++frame) {
        // The pose comes before the frame, so the update read below already reflects it. Time
        // starts at 0 here, whatever the server's own clock says.
        stretcher.Pose(frame * frametime);
        server.RunFrame();
        for (int viewer = 1; viewer <= kPlayers; ++viewer) {
            const host::UpdateBits& u = server.client_bytes(viewer);
            laserBits += u.lasers;
            otherBits += u.others + u.framing;
            // Ends at 400 frames * 32 viewers = 12800, the divisor for the byte averages.
            ++updates;
        }
    }
    // A double, so that rare calls survive the division: one call in 400 frames gives 0.0025, not
    // 0.
    const double frames = kCostFrames;
    costs->laserBytes = laserBits / 8.0 / static_cast<double>(updates);
    costs->otherBytes = otherBits / 8.0 / static_cast<double>(updates);
    costs->traces = engine.calls("pfnTraceLine") / frames;
    costs->setOrigins = engine.calls("pfnSetOrigin") / frames;
    costs->setSizes = engine.calls("pfnSetSize") / frames;
    costs->pointContents = engine.calls("pfnPointContents") / frames;
    costs->laserPacks = server.game().pack_calls(true) / frames;
    costs->cvarReads =
        (engine.calls("pfnCVarGetFloat") + engine.calls("pfnCVarGetString") + engine.calls("pfnCVarGetPointer")) /
        frames;
    return true;
}

// True means that the measurements ran, not that the targets were met; a missed target only prints
// its verdict.
bool PrintServerCosts(double packInstructions, std::string* error) {
    sim::Scenario typical;
    if (!LoadTypicalPlay(&typical, error))
        return false;
    // This order fixes the indexes by which the targets below pick their figures.
    const Stretch stretches[] = {Stretch::kStill, Stretch::kSweeping, Stretch::kTypicalPlay};
    ServerCosts costs[3];
    for (int i = 0; i < 3; ++i)
        if (!MeasureServerCosts(kCounterStrike, stretches[i], &typical, &costs[i], error))
            return false;

    std::printf("\nWhat the lasers cost on the standard server (%s, %d players, each a viewer, "
                "emberline_enemysees 0),\nmean of %d frames at one client update a frame. Bytes per client "
                "and update, as the engine's\ndelta encoding writes the packet entities; engine and game work "
                "per frame, the plug-in's calls.\n",
                kCounterStrike.gameDir, kPlayers, kCostFrames);
    // The column widths here match those of the row format below; change both together.
    std::printf("%-13s %9s %9s  %7s %9s %8s %9s %11s %6s\n", "stretch", "laser B", "other B", "traces",
                "SetOrigin", "SetSize", "PointCont", "game packs", "cvars");
    std::printf("%s\n", std::string(91, '-').c_str());
    for (int i = 0; i < 3; ++i) {
        const ServerCosts& c = costs[i];
        std::printf("%-13s %9.2f %9.2f  %7.1f %9.1f %8.1f %9.1f %11.1f %6.2f\n", NameOf(stretches[i]), c.laserBytes,
                    c.otherBytes, c.traces, c.setOrigins, c.setSizes, c.pointContents, c.laserPacks, c.cvarReads);
    }
    const ServerCosts& still = costs[0];
    const ServerCosts& sweeping = costs[1];
    const ServerCosts& play = costs[2];
    char label[96];
    std::printf("Targets (benchmarks, not tests):\n");
    std::snprintf(label, sizeof(label), "typical play: laser bytes at most half of %.2f", kTypicalBytesBefore);
    // The limit is 282.74 / 2 = 141.37, compared with the unrounded figure.
    std::printf("  %-62s %8.2f  %s\n", label, play.laserBytes, Verdict(play.laserBytes <= kTypicalBytesBefore / 2.0));
    std::snprintf(label, sizeof(label), "sweeping: laser bytes no more than %.2f", kSweepingBytesBefore);
    std::printf("  %-62s %8.2f  %s\n", label, sweeping.laserBytes,
                Verdict(sweeping.laserBytes <= kSweepingBytesBefore));
    // Compared with exactly zero: a single relink in the whole stretch prints as 0.00 but still
    // misses.
    const double relinks = still.setOrigins + still.setSizes;
    std::printf("  %-62s %8.2f  %s\n", "still: no relink (pfnSetOrigin, pfnSetSize) a frame", relinks,
                Verdict(relinks == 0.0));
    std::snprintf(label, sizeof(label), "no laser, in the packing hook: at most %.0f instructions",
                  kOrdinaryPackTarget);
    // As the instruction table shows it, to a tenth: the counting's own dump
    // adds a hundredth or so to each of its ten thousand calls.
    const double perCall = std::round(packInstructions * 10.0) / 10.0;
    // An average of 43.04 rounds to 43.0 and meets the target, while 43.06 becomes 43.1 and
    // misses. A negative input means no count was made, so a dash is printed without a verdict.
    if (packInstructions >= 0.0)
        std::printf("  %-62s %8.1f  %s\n", label, perCall, Verdict(perCall <= kOrdinaryPackTarget));
    else
        std::printf("  %-62s %8s  (counted by scripts/bench.sh)\n", label, "-");
    std::fflush(stdout);
    return true;
}

}  // namespace bench
