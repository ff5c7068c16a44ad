// A canonical text record of what the plug-in did in a scenario, frame by
// frame, so that two builds of it (the Linux .so and the Windows DLL) can be
// compared line for line: hook result codes, log lines, user messages,
// entity fields and what each viewer was sent. Floats are written as their
// bit patterns, entities by index, strings through the engine's string
// base; no address appears.
//
//   e2e::ScenarioDigest digest(server);
//   server.Player(3).Says("hidebeam");
//   digest.Event("3 says hidebeam");
//   server.RunFrame();
//   digest.Frame();
#pragma once

#include <map>
#include <string>
#include <vector>

#include "server.h"

namespace e2e {

class ScenarioDigest {
public:
    explicit ScenarioDigest(host::Server& server);

    // A scenario event, followed by what it caused.
    void Event(const std::string& what);
    // What the last server frame did. Entity and packing lines are written
    // when they differ from the previous frame's.
    void Frame();
    // The whole console output, once the scenario is over.
    void Finish();

    const std::string& text() const { return text_; }
    // Number of (viewer, laser entity) sends seen over all frames.
    int laser_sends() const { return laserSends_; }
    // Hook calls that wrote no result code, over all records.
    int unset_results() const { return unsetResults_; }

private:
    void Hooks();
    void Logs();
    void Messages();
    void Entities();
    void Packing();
    void Line(const std::string& line);

    host::Server& server_;
    std::string text_;
    int frames_ = 0;
    int laserSends_ = 0;
    int unsetResults_ = 0;
    size_t alertsSeen_[6] = {};
    size_t metamodSeen_[4] = {};
    std::vector<size_t> inboxSeen_;
    std::map<int, std::string> lastEntity_;
    std::map<int, std::string> lastPacking_;
};

// Writes the digest to $EMBERLINE_DIGEST_DIR/<name>.digest when that
// variable is set (the test stage compares the builds' files). True when
// written or not asked for; false with *error set when the file fails.
bool SaveDigest(const std::string& name, const std::string& text, std::string* error);

}  // namespace e2e
