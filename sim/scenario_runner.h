// Runs a scenario: makes a temporary server folder with the scenario's INI
// in it and works there, loads the plug-in into the simulated server, plays
// the maps, players, aim paths and events frame by frame, and counts per
// viewer what the plug-in let through.
//   sim::RunOptions options;
//   options.pluginPath = EMBERLINE_PLUGIN_PATH;
//   sim::RunResult result = sim::RunScenario(scenario, options);
#pragma once

#include <string>
#include <vector>

#include "laser_census.h"
#include "picture.h"
#include "scenario.h"

namespace sim {

struct RunOptions {
    std::string pluginPath;
    std::string iniOverride;  // a file to use in place of the scenario's INI
    long frames = -1;         // -1: as many as the scenario's duration takes
};

struct ViewerRow {
    int viewer = 0;
    std::string name;
    std::string state;  // "", "dead" or "hidebeam"
    ViewerCounts counts;
    // What the laser entities added to this viewer's updates in the second
    // that ends here, in bytes, as the engine's delta encoding writes them.
    double laserBytes = 0.0;
};

// The last frame of one simulated second.
struct SecondRow {
    int second = 0;  // 1 for the frame at t = 1 s
    double time = 0.0;
    std::string map;
    int lasers = 0;  // laser entities alive on the server
    std::vector<ViewerRow> viewers;
};

struct ViewerTotal {
    int viewer = 0;
    std::string name;
    long frames = 0;  // frames in which this viewer received an update
    ViewerCounts sums;  // summed over those frames
    long laserBits = 0;  // what the laser entities added to those updates
    // The lasers' bytes a second, at one update a frame.
    double LaserBytesPerSecond(double frametime) const {
        return frames > 0 ? laserBits / 8.0 / (static_cast<double>(frames) * frametime) : 0.0;
    }
};

struct RunResult {
    // 0 ran; 2 the plug-in or the server folder failed; 3 it ran but the
    // host recorded faults of the plug-in (listed in `faults`).
    int exitCode = 0;
    std::string error;
    long frames = 0;
    double time = 0.0;
    int mapLoads = 0;
    std::vector<SecondRow> seconds;
    std::vector<ViewerTotal> totals;
    std::vector<std::string> configLines;  // the plug-in's "Loading ... Successed!" lines
    // Weapons whose beam a client draws thinner than half a unit or that
    // would wrap, once each (BeamWidthWarning), checked at every map start
    // and after every cvar and console event.
    std::vector<std::string> warnings;
    std::vector<std::string> faults;
    Picture picture;
};

// Hears the run as it goes, for the terminal.
class RunListener {
public:
    virtual ~RunListener() = default;
    // An event of the scenario and what came of it, or a line of the
    // plug-in's console output.
    virtual void OnLog(double /*time*/, const std::string& /*text*/) {}
    virtual void OnSecond(const SecondRow& /*row*/) {}
    virtual void OnFrame(long /*frame*/, long /*total*/) {}
};

RunResult RunScenario(const Scenario& scenario, const RunOptions& options, RunListener* listener = nullptr);

}  // namespace sim
