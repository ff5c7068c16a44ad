/*
 * Formats printf-style text and stores log output in memory for later searching. Metamod lines are
 * kept per channel, and those of the console channel also enter the console stream. Alerts are
 * kept per level and in one combined list. Console text arrives in pieces and is cut into lines at
 * each line feed.
 */
#include "log_capture.h"

#include <cstdio>

namespace host {

std::string FormatV(const char* format, va_list args) {
    if (!format)
        return std::string();
    va_list copy;
    // The first vsnprintf uses up the list it is given, so it gets a copy and args stays fresh for
    // the second pass.
    va_copy(copy, args);
    char small[512];
    int length = std::vsnprintf(small, sizeof(small), format, copy);
    va_end(copy);
    if (length < 0)
        return std::string();
    // The length leaves out the terminator: 511 characters fit the small buffer, while 512 need
    // the second pass.
    if (static_cast<size_t>(length) < sizeof(small))
        return std::string(small, static_cast<size_t>(length));
    // One extra byte for the terminator vsnprintf writes; the resize below drops it again.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<size_t>(length));
    return text;
}

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    return text;
}

void LogCapture::AddMetamod(LogChannel channel, const std::string& text) {
    metamod_[static_cast<int>(channel)].push_back(text);
    // Metamod ends every console line itself: a format that already ends in
    // a line feed leaves an empty line after it.
    if (channel == LogChannel::kConsole)
        AddConsole(text + "\n");
}

void LogCapture::AddAlert(ALERT_TYPE level, const std::string& text) {
    int index = static_cast<int>(level);
    // Levels outside 0 to 5 are filed under 0. alerts() maps them the same way, so a lookup with
    // the same odd level still finds the text.
    if (index < 0 || index > 5)
        index = 0;
    alerts_[index].push_back(text);
    allAlerts_.push_back(text);
}

// An unfinished line waits in consolePending_ for later calls: "ab" followed by "c\nd" stores
// "abc" and leaves "d" pending.
void LogCapture::AddConsole(const std::string& text) {
    for (char c : text) {
        if (c == '\n') {
            consoleLines_.push_back(consolePending_);
            consolePending_.clear();
        } else {
            consolePending_ += c;
        }
    }
}

const std::vector<std::string>& LogCapture::metamod(LogChannel channel) const {
    return metamod_[static_cast<int>(channel)];
}

const std::vector<std::string>& LogCapture::alerts(ALERT_TYPE level) const {
    int index = static_cast<int>(level);
    return alerts_[index < 0 || index > 5 ? 0 : index];
}

// Works on a copy, so the unfinished line can be shown as the last one without being closed; later
// text still joins it.
std::vector<std::string> LogCapture::console_lines() const {
    std::vector<std::string> lines = consoleLines_;
    if (!consolePending_.empty())
        lines.push_back(consolePending_);
    return lines;
}

// Looks for a substring within single entries, so text spread over two entries is not found.
bool LogCapture::Contains(LogChannel channel, const std::string& text) const {
    for (const auto& line : metamod(channel))
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

bool LogCapture::AlertContains(ALERT_TYPE level, const std::string& text) const {
    for (const auto& line : alerts(level))
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

void LogCapture::Clear() {
    for (auto& v : metamod_)
        v.clear();
    for (auto& v : alerts_)
        v.clear();
    allAlerts_.clear();
    consoleLines_.clear();
    consolePending_.clear();
}

}  // namespace host
