// The closing table of the benchmark run: one row per path, its time and its
// instructions per call beside those of its floor, and their ratios.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "paths.h"

namespace bench {

// Instructions per call by path name, as the counting step wrote them: one
// "name instructions" line per path.
using InstructionCounts = std::map<std::string, double>;
bool ReadInstructionCounts(const std::string& file, InstructionCounts* counts, std::string* error);

// The console output as usual, and every result kept for the table: CPU time
// per call, the median when the run repeats, the single run otherwise.
class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    // Nanoseconds, or a negative value when the benchmark did not run.
    double NanosecondsOf(const std::string& name) const;
    void PrintTable(const std::vector<Row>& rows, const InstructionCounts& counts) const;

private:
    struct Result {
        double nanoseconds = -1.0;
        bool median = false;
    };
    std::map<std::string, Result> results_;
    bool repeated_ = false;
};

}  // namespace bench
