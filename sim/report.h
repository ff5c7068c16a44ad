// The terminal side of a run: the header, event lines, the table of each
// simulated second and the closing summary. Plain text, fixed columns.
#pragma once

#include <ostream>
#include <string>

#include "scenario.h"
#include "scenario_runner.h"

namespace sim {

void PrintHeader(std::ostream& out, const Scenario& scenario, const std::string& pluginPath, long frames);
void PrintLogLine(std::ostream& out, double time, const std::string& text);
void PrintSecond(std::ostream& out, const SecondRow& row);
// `frametime`: the scenario's, for the lasers' bytes a second.
void PrintSummary(std::ostream& out, const RunResult& result, double frametime);

}  // namespace sim
