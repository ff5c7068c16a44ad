// The command line of emberline-sim.
#pragma once

#include <string>

namespace sim {

struct Options {
    std::string scenario;  // empty: the default scenario
    std::string plugin;    // empty: the library this build made
    std::string ini;       // empty: the scenario's own INI
    std::string svg = "emberline-sim.svg";
    long frames = -1;      // -1: the scenario's duration
    std::string checkIni;  // --check-ini FILE: check this INI instead of running a scenario
    std::string game;      // --game DIR: the game folder it is checked for
    bool quiet = false;
    bool help = false;
};

struct OptionsResult {
    bool ok = false;
    Options options;
    std::string error;
};

OptionsResult ParseOptions(int argc, const char* const* argv);
std::string UsageText();

}  // namespace sim
