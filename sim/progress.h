// A one-line progress display for runs watched on a terminal. It rewrites
// itself in place, at most ten times a second, and is wiped before any
// other output so that tables never share a line with it.
#pragma once

#include <chrono>
#include <ostream>

namespace sim {

class Progress {
public:
    Progress(std::ostream& out, bool enabled) : out_(out), enabled_(enabled) {}
    void Update(long frame, long total);
    // Removes the line, if one is shown.
    void Clear();

private:
    std::ostream& out_;
    bool enabled_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point last_{};
};

// True when standard output is a terminal.
bool StdoutIsTerminal();

}  // namespace sim
