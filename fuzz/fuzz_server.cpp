// The whole plug-in inside the simulated server, driven by a byte stream
// decoded into server events: joins, leaves, bots and proxies, weapon
// messages of any shape (some never ended), frames, packing for any viewer,
// chat lines, cvar values (NaN, infinities, huge numbers), map changes with
// arbitrary key/values, INI reloads with arbitrary content and forced
// reloads of the plug-in. The invariants are in server_invariants.h, the
// input format in server_events.cpp (ServerSession).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "byte_reader.h"
#include "plugin_state.h"
#include "server_events.h"

namespace {

// An input runs inside the server folder (the plug-in finds its INI file
// relative to the working directory), and a crash is written from there:
// unless told otherwise, libFuzzer is given the start directory as the
// place for crash files.
void PinArtifactPrefix(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-artifact_prefix=", 17) == 0)
            return;
    char cwd[4096];
    if (!getcwd(cwd, sizeof(cwd)))
        return;
    static std::string flag = std::string("-artifact_prefix=") + cwd + "/";
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + 1, &flag[0]);
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    PinArtifactPrefix(argc, argv);
    fuzz::TakeLoadTimeState();
    fuzz::PrepareServerFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ByteReader in(data, size);
    fuzz::ServerSession session(in);
    session.Run();
    return 0;
}
