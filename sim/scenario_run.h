// The state of one run, shared by the frame loop (scenario_runner.cpp) and
// the scenario's events and players (scenario_events.cpp). Private to sim.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "laser_census.h"
#include "picture.h"
#include "scenario.h"
#include "scenario_runner.h"
#include "server.h"

namespace sim {

struct PlayerState {
    const PlayerDef* def = nullptr;
    bool joined = false;
    bool alive = true;
    int weapon = -1;
    int team = 0;
    std::string model;
    // The last "hidebeam"/"showbeam" was a hidebeam the plug-in took.
    bool toggledOff = false;
};

class ScenarioRun {
public:
    ScenarioRun(const Scenario& scenario, const RunOptions& options, RunListener* listener);
    RunResult Run();

private:
    // --- scenario_events.cpp ---
    void LoadMap(const MapDef& map);
    void JoinPlayer(PlayerState& p);
    void PoseAll(double time);
    void ResendWeapons();
    void Apply(const Event& e);
    void Say(const Event& e);
    void SetCvar(const std::string& name, const std::string& value);
    void Log(const std::string& text);
    // The loaded weapons' beams at the current beam size, as a client
    // draws them: new warnings are logged and kept.
    void CheckBeamWidths();
    // New lines of the plug-in's output since the last call.
    void DrainOutput();
    PlayerState* StateOf(int index);

    // --- scenario_runner.cpp ---
    void CountFrame(bool secondEnds, bool takePicture);
    void RecordTrail(const std::vector<LaserEntity>& lasers);
    void TakePicture(const std::vector<LaserEntity>& lasers);
    void CollectFaults();
    std::vector<int> Viewers();
    std::vector<int> PanelViewers();

    const Scenario& scenario_;
    RunOptions options_;
    RunListener* listener_;
    host::Server* server_ = nullptr;
    RunResult result_;
    std::vector<PlayerState> players_;
    OwnerTracker owners_;
    std::string mapName_;
    double now_ = 0.0;  // scenario time at the start of the running frame
    long frame_ = 0;
    bool resendWeapons_ = false;
    size_t alertsSeen_ = 0;
    size_t consoleSeen_ = 0;
    size_t messagesSeen_ = 0;
    size_t errorsSeen_ = 0;
    std::string alertPending_;
    std::set<std::string> warned_;
    std::map<int, size_t> totalIndex_;  // viewer -> index in result_.totals
    std::map<int, long> secondBits_;    // viewer -> the lasers' bits in the running second
    // Dot positions of the last seconds, per panel viewer (0: the server).
    std::map<int, std::vector<std::pair<double, TrailPoint>>> trails_;
};

}  // namespace sim
