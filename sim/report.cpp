/*
 * Turns a run's data into text on whatever stream the caller hands in. PrintHeader explains the
 * columns once, PrintSecond writes one block for a simulated second, and PrintSummary divides the
 * collected sums by the frames counted for each viewer. Both tables take their titles from one
 * shared string, so the widths in their row formats have to agree with it and with each other. No
 * state is kept between calls, so the order of the output is the order in which the caller makes
 * them.
 */
#include "report.h"

#include <cstdio>

#include "number_text.h"

namespace sim {

namespace {

// Cuts as well as pads, so a long name can't push the number columns to the right. With width 14,
// "Al" gains twelve spaces and a name of twenty characters loses its last six. Lengths are counted
// in bytes.
std::string Padded(const std::string& text, size_t width) {
    return text.size() >= width ? text.substr(0, width) : text + std::string(width - text.size(), ' ');
}

// Each title is as wide as its field in PrintSecond: "toggle" is six letters and its field is %6d.
// PrintSummary uses fields one wider with one space between them instead of two, which comes to
// the same positions. A changed title needs both formats changed.
const char* kColumns = "sent  team  toggle  own-off  re-aimed  thin";

}  // namespace

void PrintHeader(std::ostream& out, const Scenario& scenario, const std::string& pluginPath, long frames) {
    out << "Emberline simulation: " << (scenario.title.empty() ? scenario.file : scenario.title) << "\n";
    out << "  scenario  " << scenario.file << "\n";
    out << "  plug-in   " << pluginPath << "\n";
    // frametime is seconds per frame, so 0.01 prints as 100 frames a second.
    out << "  game      " << scenario.gameDir << ", " << scenario.players.size() << " players, "
        << Fixed("%.0f", 1.0 / scenario.frametime) << " frames a second, " << frames << " frames\n";
    out << "  columns   sent: laser entities (beams and dots) the viewer receives; team: others' held back by\n"
           "            the team rule; toggle: held back after the viewer's \"hidebeam\"; own-off: the viewer's\n"
           "            own beam or dot held back; re-aimed: own ones sent moved to the viewer's line of sight;\n"
           "            thin: beams sent that the client draws under half a unit wide (scale / 10 units);\n"
           "            laser B: what the laser entities added to the viewer's updates in that second, in bytes\n"
           "            as the engine's delta encoding writes them (one update a server frame)\n";
}

void PrintLogLine(std::ostream& out, double time, const std::string& text) {
    out << Fixed("%7.2f s  ", time) << text << "\n";
}

void PrintSecond(std::ostream& out, const SecondRow& row) {
    out << Fixed("%7.2f s  ", row.time) << "map " << row.map << ", " << row.lasers
        << " laser entities on the server\n";
    if (row.viewers.empty()) {
        out << "           no human viewer in the server\n";
        return;
    }
    out << "           viewer            " << kColumns << "   laser B\n";
    for (const ViewerRow& v : row.viewers) {
        char line[160];
        std::snprintf(line, sizeof(line), "           %2d %-14s %4d  %4d  %6d  %7d  %8d  %4d  %8.0f", v.viewer,
                      Padded(v.name, 14).c_str(), v.counts.sent, v.counts.team, v.counts.toggle, v.counts.ownOff,
                      v.counts.reaimed, v.counts.thin, v.laserBytes);
        out << line;
        // The state text goes straight to the stream, so its length is not bound by the row's
        // buffer.
        if (!v.state.empty())
            out << "  (" << v.state << ")";
        out << "\n";
    }
}

void PrintSummary(std::ostream& out, const RunResult& result, double frametime) {
    out << "Summary: " << Fixed("%.2f", result.time) << " s simulated in " << result.frames << " frames, "
        << result.mapLoads << (result.mapLoads == 1 ? " map load\n" : " map loads\n");
    if (!result.totals.empty()) {
        out << "  per frame on average   " << kColumns << "   frames  laser B/s\n";
        for (const ViewerTotal& t : result.totals) {
            // A viewer with no frames is divided by 1 rather than 0. The double also keeps the
            // fraction: 7 lasers over 2 frames print as 3.5.
            const double n = t.frames > 0 ? static_cast<double>(t.frames) : 1.0;
            char line[200];
            std::snprintf(line, sizeof(line), "  %2d %-18s %5.1f %5.1f %7.1f %8.1f %9.1f %5.1f %8ld  %9.0f", t.viewer,
                          Padded(t.name, 18).c_str(), t.sums.sent / n, t.sums.team / n, t.sums.toggle / n,
                          t.sums.ownOff / n, t.sums.reaimed / n, t.sums.thin / n, t.frames,
                          t.LaserBytesPerSecond(frametime));
            out << line << "\n";
        }
    }
    for (const std::string& line : result.configLines)
        out << "  config: " << line << "\n";
    for (const std::string& line : result.warnings)
        out << "  warning: " << line << "\n";
    if (result.faults.empty()) {
        out << "  the host recorded no fault of the plug-in\n";
    } else {
        out << "  the host recorded " << result.faults.size() << " fault(s) of the plug-in:\n";
        for (const std::string& f : result.faults)
            out << "    " << f << "\n";
    }
}

}  // namespace sim
