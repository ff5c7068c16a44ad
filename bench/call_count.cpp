// emberline_call_count: the instructions of every path that emberline_bench
// times, counted by callgrind, which gives the same count on every run and
// every machine with the same build. Each path is readied and called once
// (lazy binding and first-call work are behind it), then called N times
// between CALLGRIND_ZERO_STATS and CALLGRIND_DUMP_STATS_AT, so that each dump
// holds those calls and nothing else; the dump is named "<path>@<N>".
// scripts/bench.sh turns the dumps into instructions per call.
//   valgrind --tool=callgrind emberline_call_count [--filter=REGEX]
// Outside valgrind it runs the same calls and counts nothing.
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <string>

#include "bench_context.h"
#include "paths.h"

namespace {

// Calls counted for a path: this many of its batches.
constexpr int64_t kBatchesCounted = 10;

bool Count(const bench::Measure& m) {
    std::string error;
    const bool ready = m.path->Begin(&error);
    if (ready) {
        const int64_t calls = m.batch * kBatchesCounted;
        const std::string dump = m.name + "@" + std::to_string(calls);
        m.path->Run(1);
        CALLGRIND_ZERO_STATS;
        m.path->Run(calls);
        CALLGRIND_DUMP_STATS_AT(dump.c_str());
    } else {
        std::fprintf(stderr, "emberline_call_count: %s: %s\n", m.name.c_str(), error.c_str());
    }
    m.path->End();
    return ready;
}

}  // namespace

int main(int argc, char** argv) {
    std::regex filter(".");
    for (int i = 1; i < argc; ++i) {
        bool valid = std::strncmp(argv[i], "--filter=", 9) == 0;
        try {
            if (valid)
                filter = std::regex(argv[i] + 9);
        } catch (const std::regex_error&) {
            valid = false;
        }
        if (!valid) {
            std::fprintf(stderr, "usage: emberline_call_count [--filter=REGEX]\n");
            return 2;
        }
    }
    bool all = true;
    std::string error;
    const bool started = bench::ForEachStandardMod(
        [&](bench::Suite& suite) {
            for (const bench::Measure& m : suite.measures)
                if (std::regex_search(m.name, filter))
                    all = Count(m) && all;
        },
        &error);
    if (!started) {
        std::fprintf(stderr, "emberline_call_count: %s\n", error.c_str());
        return 1;
    }
    return all ? 0 : 1;
}
