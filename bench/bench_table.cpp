/*
 * Collects the time of each benchmark as it is reported and, once the runs are over, prints it
 * beside the instruction counts read from a file. The reporter fills its map of results under the
 * benchmark's registered name, and the table joins times, counts and rows by that same string. A
 * number that was not measured travels as a negative value, and the formatting helpers turn it
 * into a dash or a question mark instead of calculating with it.
 */
#include "bench_table.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace bench {

namespace {

double ToNanoseconds(double value, benchmark::TimeUnit unit) {
    switch (unit) {
    case benchmark::kSecond:
        return value * 1e9;
    case benchmark::kMillisecond:
        return value * 1e6;
    case benchmark::kMicrosecond:
        return value * 1e3;
    default:
        return value;
    }
}

// The unit follows the size of the value, so 1500 ns prints as "1.50 us"; a negative time means no
// measurement.
std::string FormatTime(double ns) {
    char text[32];
    if (ns < 0.0)
        std::snprintf(text, sizeof(text), "-");
    else if (ns < 1e3)
        std::snprintf(text, sizeof(text), "%.2f ns", ns);
    else if (ns < 1e6)
        std::snprintf(text, sizeof(text), "%.2f us", ns / 1e3);
    else
        std::snprintf(text, sizeof(text), "%.2f ms", ns / 1e6);
    return text;
}

std::string FormatCount(double instructions) {
    char text[32];
    if (instructions < 0.0)
        std::snprintf(text, sizeof(text), "-");
    else if (instructions < 1e4)
        std::snprintf(text, sizeof(text), "%.1f", instructions);
    else
        std::snprintf(text, sizeof(text), "%.0f", instructions);
    return text;
}

// Both numbers must be usable and the floor above zero, which also rules out a division by zero.
std::string FormatRatio(double path, double floor) {
    char text[32] = "-";
    if (path >= 0.0 && floor > 0.0)
        std::snprintf(text, sizeof(text), "%.2fx", path / floor);
    return text;
}

// "<=2.0x met", "<=1.3x MISSED", or "" for a row without a target.
std::string FormatTarget(double target, double path, double floor) {
    if (target <= 0.0)
        return "";
    char text[32];
    // The bound is inclusive and uses the unrounded counts: with a target of 2.0 and a floor of
    // 100, a path of 200 is met, while 200.4 is MISSED although the ratio column shows 2.00x. A
    // missing count gives "?".
    const char* verdict = path < 0.0 || floor <= 0.0 ? "?" : path <= target * floor ? "met" : "MISSED";
    std::snprintf(text, sizeof(text), "<=%.1fx %s", target, verdict);
    return text;
}

double Lookup(const InstructionCounts& counts, const std::string& name) {
    auto found = counts.find(name);
    return found == counts.end() ? -1.0 : found->second;
}

}  // namespace

bool ReadInstructionCounts(const std::string& file, InstructionCounts* counts, std::string* error) {
    std::ifstream in(file);
    if (!in) {
        *error = "cannot read " + file;
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        double instructions = 0.0;
        // A line without both fields is skipped, and a repeated name keeps its last count. Names
        // end at the first white space, so a path name with a space in it could not be read back.
        if (fields >> name >> instructions)
            (*counts)[name] = instructions;
    }
    return true;
}

void TableReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // A failed run stores nothing, so a path with no other result shows a dash.
        if (run.error_occurred)
            continue;
        Result& r = results_[run.run_name.function_name];
        // CPU time: on a shared machine the wall clock also counts the
        // time other processes had the core.
        const double ns = ToNanoseconds(run.GetAdjustedCPUTime(), run.time_unit);
        // With repetitions the library reports single runs and aggregates alike. The median wins,
        // and once it is stored no single run replaces it; until then the latest single run
        // stands.
        if (run.run_type == Run::RT_Aggregate) {
            if (run.aggregate_name == "median") {
                r.nanoseconds = ns;
                r.median = true;
                repeated_ = true;
            }
        } else if (!r.median) {
            r.nanoseconds = ns;
        }
    }
}

double TableReporter::NanosecondsOf(const std::string& name) const {
    auto found = results_.find(name);
    return found == results_.end() ? -1.0 : found->second.nanoseconds;
}

void TableReporter::PrintTable(const std::vector<Row>& rows, const InstructionCounts& counts) const {
    // Four is the length of the heading "path", the least the first column needs.
    size_t width = 4;
    for (const Row& row : rows)
        width = row.label.size() > width ? row.label.size() : width;
    const int w = static_cast<int>(width);
    std::printf("\nPer call: CPU time%s, and instructions counted by callgrind%s.\n",
                repeated_ ? " (median of the repetitions)" : "",
                counts.empty() ? " (not counted in this run)" : "");
    std::printf("Floor: an empty hook of the same signature called the same way, unless named.\n");
    std::printf("Targets, in instructions against the floor: an entity that is no laser at most 1.3x;\n"
                "another player's laser (emberline_enemysees 0) at most 2x under every mod's team rule.\n");
    std::printf("%-*s  %10s  %10s  %7s  %10s  %10s  %7s  %s\n", w, "path", "time", "floor", "ratio", "instr",
                "floor", "ratio", "target");
    // The columns after the label and their gaps take 68 characters, which leaves 19 of the 87 for
    // the target text.
    std::printf("%s\n", std::string(width + 87, '-').c_str());
    for (const Row& row : rows) {
        // Times and counts are looked up separately, so a row can have one without the other. The
        // target is judged on the counts alone.
        const double path = NanosecondsOf(row.path);
        const double floor = NanosecondsOf(row.floor);
        const double pathCount = Lookup(counts, row.path);
        const double floorCount = Lookup(counts, row.floor);
        std::printf("%-*s  %10s  %10s  %7s  %10s  %10s  %7s  %s\n", w, row.label.c_str(), FormatTime(path).c_str(),
                    FormatTime(floor).c_str(), FormatRatio(path, floor).c_str(), FormatCount(pathCount).c_str(),
                    FormatCount(floorCount).c_str(), FormatRatio(pathCount, floorCount).c_str(),
                    FormatTarget(row.target, pathCount, floorCount).c_str());
    }
    std::fflush(stdout);
}

}  // namespace bench
