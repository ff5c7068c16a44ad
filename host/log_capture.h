// Everything the server prints or logs, captured for tests: Metamod's four
// plug-in log channels, the engine's alert levels and the console.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "sdk/sdk.h"

namespace host {

enum class LogChannel { kConsole, kMessage, kError, kDeveloper };

class LogCapture {
public:
    // A plug-in line through Metamod, as the plug-in formatted it. Console
    // lines also reach the console with Metamod's own line end appended.
    void AddMetamod(LogChannel channel, const std::string& text);
    // pfnAlertMessage, formatted, line ends kept.
    void AddAlert(ALERT_TYPE level, const std::string& text);
    // Raw console output; split into lines at '\n'.
    void AddConsole(const std::string& text);

    const std::vector<std::string>& metamod(LogChannel channel) const;
    const std::vector<std::string>& alerts(ALERT_TYPE level) const;
    // Every alert at every level, in order.
    const std::vector<std::string>& all_alerts() const { return allAlerts_; }
    // Complete console lines, plus the unfinished last one if any.
    std::vector<std::string> console_lines() const;

    // True when some line of the channel contains the text.
    bool Contains(LogChannel channel, const std::string& text) const;
    bool AlertContains(ALERT_TYPE level, const std::string& text) const;

    void Clear();

private:
    std::vector<std::string> metamod_[4];
    std::vector<std::string> alerts_[6];
    std::vector<std::string> allAlerts_;
    std::vector<std::string> consoleLines_;
    std::string consolePending_;
};

// printf into a std::string, any length.
std::string FormatV(const char* format, va_list args);
std::string Format(const char* format, ...) EMB_PRINTF(1, 2);

}  // namespace host
