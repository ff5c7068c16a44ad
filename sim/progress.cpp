/*
 * Draws the bar over itself by returning to the start of the line, with shown_ recording whether
 * one stands there. After a Clear the next Update draws at once, without waiting out the interval.
 */
#include "progress.h"

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace sim {

bool StdoutIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stdout)) != 0;
#else
    return isatty(STDOUT_FILENO) != 0;
#endif
}

void Progress::Update(long frame, long total) {
    if (!enabled_ || total <= 0)
        return;
    const auto now = std::chrono::steady_clock::now();
    // The last frame skips the time limit, so the bar can reach 100%.
    if (shown_ && frame < total && now - last_ < std::chrono::milliseconds(100))
        return;
    last_ = now;
    constexpr int kWidth = 30;
    const int filled = static_cast<int>(kWidth * frame / total);
    char bar[kWidth + 1];
    for (int i = 0; i < kWidth; ++i)
        bar[i] = i < filled ? '#' : '.';
    bar[kWidth] = '\0';
    char line[96];
    std::snprintf(line, sizeof(line), "\r  [%s] %3d%%  frame %ld of %ld", bar, static_cast<int>(100 * frame / total),
                  frame, total);
    out_ << line << std::flush;
    shown_ = true;
}

void Progress::Clear() {
    if (!shown_)
        return;
    // 72 blanks cover the longest bar that --frames allows: 51 fixed characters and two numbers of
    // 9 digits make 69.
    out_ << "\r" << std::string(72, ' ') << "\r" << std::flush;
    shown_ = false;
}

}  // namespace sim
