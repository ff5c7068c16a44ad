// Reads a scenario file (format in sim/README.md). The first fault stops
// the parse; its message names the file and line and says what was
// expected there: "cs.scn:12: expected a player number from 1 to 32, got '33'".
#pragma once

#include <string>

#include "scenario.h"

namespace sim {

struct ParseResult {
    bool ok = false;
    Scenario scenario;
    std::string error;  // "file:line: what was expected"
};

// `fileName` is used in messages only; relative INI paths are taken from
// `baseDir` (the scenario's folder).
ParseResult ParseScenarioText(const std::string& text, const std::string& fileName, const std::string& baseDir);

ParseResult ParseScenarioFile(const std::string& path);

// Render modes by name ("texture") or number ("2"); -1 when neither.
int ParseRenderMode(const std::string& word);
const char* RenderModeName(int mode);

}  // namespace sim
