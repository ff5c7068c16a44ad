// emberline_frame_count: runs the standard frame of one mod's standard server
// a given number of times with callgrind's instrumentation on around exactly
// those frames, so that scripts/callgrind-frame.sh can report a count of
// instructions per frame that is the same on every machine.
//   valgrind --tool=callgrind --instr-atstart=no emberline_frame_count cstrike 100
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>

#include "standard_server.h"

int main(int argc, char** argv) {
    const bench::StandardMod* mod = argc > 1 ? bench::FindStandardMod(argv[1]) : nullptr;
    const int frames = argc > 2 ? std::atoi(argv[2]) : 100;
    if (mod == nullptr || frames < 1) {
        std::fprintf(stderr, "usage: emberline_frame_count cstrike|dod [frames]\n");
        return 2;
    }
    bench::StandardServer standard(*mod);
    std::string error;
    if (!standard.Start(&error)) {
        std::fprintf(stderr, "emberline_frame_count: %s\n", error.c_str());
        return 1;
    }
    host::Server& server = standard.server();
    // A second of play first: every poll, every lazy first call is behind us.
    server.RunFor(1.0f);

    CALLGRIND_START_INSTRUMENTATION;
    server.RunFrames(frames);
    CALLGRIND_STOP_INSTRUMENTATION;

    std::printf("%s: frames %d\n", mod->gameDir, frames);
    return 0;
}
