// The closing table of the benchmark run: one row per path, its time beside
// the time of its floor measured in the same run, and their ratio.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

struct TableRow {
    std::string label;
    std::string path;   // benchmark name of the path
    std::string floor;  // benchmark name of its floor
};

// Adds the row of a path and its floor; the caller registers both benchmarks.
void AddRow(const std::string& label, const std::string& path, const std::string& floor);
const std::vector<TableRow>& Rows();

// The console output as usual, and every result kept for the table: CPU time
// per call, the median when the run repeats, the single run otherwise.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    // Nanoseconds, or a negative value when the benchmark did not run.
    double NanosecondsOf(const std::string& name) const;
    void PrintTable() const;

private:
    struct Result {
        double nanoseconds = -1.0;
        bool median = false;
    };
    std::map<std::string, Result> results_;
    bool repeated_ = false;
};

}  // namespace bench
