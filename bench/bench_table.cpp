#include "bench_table.h"

#include <cstdio>

namespace bench {

namespace {

std::vector<TableRow>& MutableRows() {
    static std::vector<TableRow> rows;
    return rows;
}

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

}  // namespace

void AddRow(const std::string& label, const std::string& path, const std::string& floor) {
    MutableRows().push_back({label, path, floor});
}

const std::vector<TableRow>& Rows() {
    return MutableRows();
}

void TableReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred)
            continue;
        Result& r = results_[run.run_name.function_name];
        // CPU time: on a shared machine the wall clock also counts the
        // time other processes had the core.
        const double ns = ToNanoseconds(run.GetAdjustedCPUTime(), run.time_unit);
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

void TableReporter::PrintTable() const {
    size_t width = 4;
    for (const TableRow& row : Rows())
        width = row.label.size() > width ? row.label.size() : width;
    const int w = static_cast<int>(width);
    std::printf("\nCPU time per call%s; floor: an empty hook of the same signature unless named\n",
                repeated_ ? ", median of the repetitions" : "");
    std::printf("%-*s  %12s  %12s  %8s\n", w, "path", "time", "floor", "ratio");
    std::printf("%s\n", std::string(width + 40, '-').c_str());
    for (const TableRow& row : Rows()) {
        const double path = NanosecondsOf(row.path);
        const double floor = NanosecondsOf(row.floor);
        char ratio[32] = "-";
        if (path >= 0.0 && floor > 0.0)
            std::snprintf(ratio, sizeof(ratio), "%.2fx", path / floor);
        std::printf("%-*s  %12s  %12s  %8s\n", w, row.label.c_str(), FormatTime(path).c_str(),
                    FormatTime(floor).c_str(), ratio);
    }
    std::fflush(stdout);
}

}  // namespace bench
