// emberline_bench: every per-frame path of the plug-in against its floor,
// measured in one run, ending with the table of ratios.
#include <cstdio>

#include "bench_context.h"
#include "bench_table.h"

namespace bench {

Context& TheContext() {
    static Context context;
    return context;
}

}  // namespace bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    bench::StandardServer standard;
    std::string error;
    if (!standard.Start(&error)) {
        std::fprintf(stderr, "emberline_bench: %s\n", error.c_str());
        return 1;
    }
    bench::Context& context = bench::TheContext();
    context.standard = &standard;
    context.meta = &standard.server().metamod().globals();
    const char* floorError = nullptr;
    if (!bench::LoadFloorHooks(context.meta, &context.floor, &floorError)) {
        std::fprintf(stderr, "emberline_bench: floor hooks: %s\n", floorError ? floorError : "?");
        return 1;
    }

    bench::RegisterHookBenchmarks();
    bench::RegisterIniBenchmarks();
    bench::TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintTable();
    benchmark::Shutdown();
    return 0;
}
