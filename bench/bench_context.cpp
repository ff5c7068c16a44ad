#include "bench_context.h"

namespace bench {

Context& TheContext() {
    static Context context;
    return context;
}

bool StartContext(StandardServer* standard, std::string* error) {
    Context& context = TheContext();
    context = Context();
    if (!standard->Start(error))
        return false;
    context.standard = standard;
    context.meta = &standard->server().metamod().globals();
    // The floor library stays loaded; each server's Metamod is attached anew.
    const char* floorError = nullptr;
    if (!LoadFloorHooks(context.meta, &context.floor, &floorError)) {
        *error = std::string("floor hooks: ") + (floorError ? floorError : "?");
        return false;
    }
    return true;
}

bool ForEachStandardMod(const std::function<void(Suite&)>& each, std::string* error) {
    // One mod's server at a time: the simulated server and the loaded
    // plug-in are the process's one engine.
    for (const StandardMod* mod : kStandardMods) {
        StandardServer standard(*mod);
        if (!StartContext(&standard, error)) {
            *error = std::string(mod->gameDir) + ": " + *error;
            return false;
        }
        Suite suite(*mod);
        AddHookPaths(&suite);
        AddIniPaths(&suite);
        each(suite);
        TheContext() = Context();
    }
    return true;
}

}  // namespace bench
