// emberline_bench: every per-frame path of the plug-in against its floor, on
// the standard server of each mod in turn, measured in one run and ending
// with one table of ratios, then the table of what the lasers cost the
// standard Counter-Strike server in bytes and engine work. With --instructions=FILE the table also shows
// the instructions per call that emberline_call_count counted (see
// scripts/bench.sh).
#include <cstdio>
#include <cstring>

#include "bench_context.h"
#include "bench_table.h"
#include "paths.h"
#include "server_costs.h"

namespace {

constexpr char kInstructionsFlag[] = "--instructions=";

// Takes our own flag out of the arguments before Google Benchmark sees them.
std::string TakeInstructionsFlag(int* argc, char** argv) {
    std::string file;
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp(argv[i], kInstructionsFlag, sizeof(kInstructionsFlag) - 1) == 0)
            file = argv[i] + sizeof(kInstructionsFlag) - 1;
        else
            argv[kept++] = argv[i];
    }
    *argc = kept;
    return file;
}

void Register(const bench::Measure& m) {
    bench::Path* path = m.path.get();
    const int64_t batch = m.batch;
    benchmark::RegisterBenchmark(m.name.c_str(), [path, batch](benchmark::State& state) {
        std::string error;
        if (path->Begin(&error)) {
            while (state.KeepRunningBatch(batch))
                path->Run(batch);
        } else {
            state.SkipWithError(error.c_str());
        }
        path->End();
    })->Unit(batch < 100 ? benchmark::kMicrosecond : benchmark::kNanosecond);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string instructionsFile = TakeInstructionsFlag(&argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::InstructionCounts counts;
    std::string error;
    if (!instructionsFile.empty() && !bench::ReadInstructionCounts(instructionsFile, &counts, &error)) {
        std::fprintf(stderr, "emberline_bench: %s\n", error.c_str());
        return 1;
    }

    bench::TableReporter reporter;
    std::vector<bench::Row> rows;
    const bool started = bench::ForEachStandardMod(
        [&](bench::Suite& suite) {
            for (const bench::Measure& m : suite.measures)
                Register(m);
            benchmark::RunSpecifiedBenchmarks(&reporter);
            benchmark::ClearRegisteredBenchmarks();
            rows.insert(rows.end(), suite.rows.begin(), suite.rows.end());
        },
        &error);
    if (!started) {
        std::fprintf(stderr, "emberline_bench: %s\n", error.c_str());
        return 1;
    }
    reporter.PrintTable(rows, counts);
    const auto scenery = counts.find(std::string(bench::kCounterStrike.gameDir) + "/pack/scenery");
    if (!bench::PrintServerCosts(scenery == counts.end() ? -1.0 : scenery->second, &error)) {
        std::fprintf(stderr, "emberline_bench: %s\n", error.c_str());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
