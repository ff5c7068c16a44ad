// The plug-in's per-frame hooks, each called the way the engine and Metamod
// call it: through the hook table Metamod collected from the loaded library,
// with the result code unset before the call and, in a post hook, orig_ret
// pointing at the game's own result. Each is timed beside a floor called in
// exactly the same way.
#include <string>

#include "bench_context.h"
#include "bench_table.h"

namespace bench {

namespace {

using PackHook = int (*)(entity_state_t*, int, edict_t*, edict_t*, int, int, unsigned char*);

// These look the context up at each use, because it is replaced from one mod's server to the next.
// S and M need a started context: until then its server pointer is null.
Context& C() { return TheContext(); }
host::Server& S() { return C().standard->server(); }
host::Metamod& M() { return S().metamod(); }

// What Metamod writes before it calls a plug-in's post hook.
inline void BeforePost(meta_globals_t* meta, int* gameResult) {
    meta->mres = MRES_UNSET;
    meta->status = MRES_IGNORED;
    meta->prev_mres = MRES_UNSET;
    // The hook gets the address of the caller's variable, which must therefore live as long as the
    // call.
    meta->orig_ret = gameResult;
}

// ... and before a pre hook.
inline void BeforePre(meta_globals_t* meta) {
    meta->mres = MRES_UNSET;
    meta->status = MRES_UNSET;
    meta->prev_mres = MRES_UNSET;
    meta->orig_ret = nullptr;
}

// One AddToFullPack call to measure and the result code the plug-in must give for it. The entity
// is a function, not a pointer, so that it is looked up when the benchmark runs, after any
// preparation.
struct PackCase {
    int viewer;
    edict_t* (*entity)();
    int player;
    META_RES expected;
};

// The numbers are player numbers: 1 is the viewer in the cases registered below, 2 the enemy and 3
// the teammate.
edict_t* Scenery() { return C().standard->Scenery(); }
edict_t* EnemyDot() { return C().standard->Dot(2); }
edict_t* TeammateDot() { return C().standard->Dot(3); }
edict_t* OwnDot() { return C().standard->Dot(1); }
edict_t* OwnBeam() { return C().standard->Beam(1); }

// The game packs the entity first (so the state is what it would be), then
// the hook is called on that state over and over.
void RunPack(benchmark::State& state, PackHook hook, const PackCase& c, bool checkResult) {
    edict_t* host = S().Entity(c.viewer);
    edict_t* ent = c.entity();
    const int e = S().IndexOf(ent);
    entity_state_t packed{};
    int gameResult = S().game().AddToFullPack(&packed, e, ent, host, 0, c.player, nullptr);
    meta_globals_t* meta = C().meta;
    BeforePost(meta, &gameResult);
    hook(&packed, e, ent, host, 0, c.player, nullptr);
    // One untimed call shows whether the hook takes the intended branch; otherwise the benchmark
    // would time something else under this name. The floor skips the check because it reports
    // MRES_IGNORED for every entity.
    if (checkResult && meta->mres != c.expected) {
        state.SkipWithError("the hook took another path than this benchmark measures");
        return;
    }
    for (auto _ : state) {
        // The reset is inside the timed loop for the plug-in and the floor alike, so it adds the
        // same cost to both sides. The packed state is not rebuilt, so a change the hook makes to
        // it is still there at the next call.
        BeforePost(meta, &gameResult);
        int result = hook(&packed, e, ent, host, 0, c.player, nullptr);
        benchmark::DoNotOptimize(result);
    }
}

// Registers a pair, such as "pack/scenery" and "pack/scenery/floor", and the table row that joins
// them. The lambdas run later, so they copy the case and fetch the hook pointer only when they
// start.
void RegisterPack(const std::string& name, const std::string& label, PackCase c,
                  void (*prepare)(bool on) = nullptr) {
    benchmark::RegisterBenchmark((name).c_str(), [c, prepare](benchmark::State& state) {
        if (prepare)
            prepare(true);
        RunPack(state, M().dll_post().pfnAddToFullPack, c, true);
        // RunPack returns normally after a failed check too, so the server is set back in either
        // case.
        if (prepare)
            prepare(false);
    })->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark((name + "/floor").c_str(), [c](benchmark::State& state) {
        RunPack(state, C().floor.AddToFullPack_Post, c, false);
    })->Unit(benchmark::kNanosecond);
    AddRow(label, name, name + "/floor");
}

// Switches take effect at the next poll of the cvars.
void SetSwitch(const char* cvar, const char* value) {
    S().SetCvar(cvar, value);
    // The server runs on so that a poll can pick up the new value before the caller continues.
    S().RunFor(0.3f);
}

void ShowOwnBeam(bool on) { SetSwitch("emberline_show_own_beam", on ? "1" : "0"); }

// Fits the prepare step: true kills player 1 before the timing, and false respawns the player so
// that later benchmarks find a living viewer.
void ViewerDead(bool dead) {
    host::Player viewer = S().Player(1);
    if (dead)
        viewer.Dies();
    else
        viewer.Respawns();
}

// --- PlayerPostThink against the host's own trace of the same segment ---

host::TraceQuery CaptureLaserTrace(edict_t* player) {
    // Runs the plug-in's update once with a callback that only watches: it copies the first trace
    // query and leaves the result untouched.
    host::TraceQuery captured;
    bool seen = false;
    S().world().set_override([&](const host::TraceQuery& q, TraceResult*) {
        if (!seen) {
            captured = q;
            seen = true;
        }
        return false;
    });
    BeforePre(C().meta);
    M().dll_pre().pfnPlayerPostThink(player);
    // The callback refers to local variables of this function, so it must be removed before they
    // go out of scope.
    S().world().set_override(nullptr);
    return captured;
}

void BM_PostThink(benchmark::State& state) {
    edict_t* player = S().Entity(1);
    void (*hook)(edict_t*) = M().dll_pre().pfnPlayerPostThink;
    meta_globals_t* meta = C().meta;
    const uint32_t traces = S().engine().calls("pfnTraceLine");
    BeforePre(meta);
    hook(player);
    // The trial update must add exactly one trace, for example from 41 to 42 calls, because the
    // floor it is compared with is a single trace.
    if (meta->mres != MRES_HANDLED || S().engine().calls("pfnTraceLine") != traces + 1) {
        state.SkipWithError("the update did not draw the laser with one trace");
        return;
    }
    for (auto _ : state) {
        BeforePre(meta);
        hook(player);
    }
}

void BM_PostThinkFloor(benchmark::State& state) {
    edict_t* player = S().Entity(1);
    // The query is captured before the timing starts, so the loop holds just the trace and the
    // ratio shows what the update costs beyond it.
    const host::TraceQuery q = CaptureLaserTrace(player);
    void (*trace)(const float*, const float*, int, edict_t*, TraceResult*) = M().plugin_engine_table().pfnTraceLine;
    edict_t* skip = const_cast<edict_t*>(q.skip);
    TraceResult result{};
    for (auto _ : state) {
        trace(q.start, q.end, q.noMonsters, skip, &result);
        benchmark::DoNotOptimize(result);
    }
}

// --- the message hooks for a message that is not CurWeapon ---

struct MessageHooks {
    // The hooks of one message as plain pointers, so that the same loop can drive the plug-in and
    // the floor.
    void (*begin)(int, int, const float*, edict_t*);
    void (*writeByte)(int);
    void (*writeShort)(int);
    void (*writeLong)(int);
    void (*end)();
};

// Each iteration is a whole message of five hook calls, and the time reported is for all five. The
// globals are reset before each one, as every hook is a separate call for Metamod.
void RunMessage(benchmark::State& state, const MessageHooks& h) {
    const int type = S().game().msg("Health");
    edict_t* to = S().Entity(1);
    meta_globals_t* meta = C().meta;
    for (auto _ : state) {
        BeforePre(meta);
        h.begin(MSG_ONE, type, nullptr, to);
        BeforePre(meta);
        h.writeByte(100);
        BeforePre(meta);
        h.writeShort(5);
        BeforePre(meta);
        h.writeLong(7);
        BeforePre(meta);
        h.end();
    }
}

void BM_Message(benchmark::State& state) {
    const enginefuncs_t& pre = M().engine_pre();
    RunMessage(state, {pre.pfnMessageBegin, pre.pfnWriteByte, pre.pfnWriteShort, pre.pfnWriteLong, pre.pfnMessageEnd});
}

void BM_MessageFloor(benchmark::State& state) {
    const FloorHooks& f = C().floor;
    // The three writes share a signature, so one empty hook stands in for them all.
    RunMessage(state, {f.MessageBegin, f.WriteValue, f.WriteValue, f.WriteValue, f.MessageEnd});
}

// --- StartFrame between two polls ---

void RunStartFrame(benchmark::State& state, void (*hook)()) {
    meta_globals_t* meta = C().meta;
    // Nothing in this loop advances the server, so the hook is called again and again at the same
    // moment.
    for (auto _ : state) {
        BeforePre(meta);
        hook();
    }
}

void BM_StartFrame(benchmark::State& state) {
    const uint32_t reads = S().engine().calls("pfnCVarGetFloat");
    RunStartFrame(state, M().dll_pre().pfnStartFrame);
    // Comparing the counter after the loop covers every timed call without adding to its cost; a
    // single cvar read marks the run as failed.
    if (S().engine().calls("pfnCVarGetFloat") != reads)
        state.SkipWithError("StartFrame polled the cvars");
}

void BM_StartFrameFloor(benchmark::State& state) {
    RunStartFrame(state, C().floor.StartFrame);
}

}  // namespace

// The braces give the viewer, the entity, the player flag and the expected code. The dead viewer's
// case uses the same dot as the enemy's laser but expects MRES_IGNORED, so only the viewer's state
// tells them apart.
void RegisterHookBenchmarks() {
    RegisterPack("pack/scenery", "AddToFullPack: no player, no laser", {1, Scenery, 0, MRES_IGNORED});
    RegisterPack("pack/enemy_laser", "AddToFullPack: enemy's dot (team rule)", {1, EnemyDot, 0, MRES_OVERRIDE});
    RegisterPack("pack/teammate_laser", "AddToFullPack: teammate's dot (team rule)",
                 {1, TeammateDot, 0, MRES_OVERRIDE});
    RegisterPack("pack/own_dot", "AddToFullPack: own dot, re-aimed", {1, OwnDot, 0, MRES_OVERRIDE});
    RegisterPack("pack/own_beam", "AddToFullPack: own beam, re-aimed", {1, OwnBeam, 0, MRES_OVERRIDE}, ShowOwnBeam);
    RegisterPack("pack/dead_viewer", "AddToFullPack: dead viewer, enemy's dot", {1, EnemyDot, 0, MRES_IGNORED},
                 ViewerDead);

    benchmark::RegisterBenchmark("post_think/laser", BM_PostThink)->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("post_think/floor", BM_PostThinkFloor)->Unit(benchmark::kNanosecond);
    // The names must match the registered ones exactly, because the table finds its results by
    // them.
    AddRow("PlayerPostThink: laser, one trace (floor: the trace)", "post_think/laser", "post_think/floor");

    benchmark::RegisterBenchmark("message/health", BM_Message)->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("message/floor", BM_MessageFloor)->Unit(benchmark::kNanosecond);
    AddRow("Message hooks: Health, begin + 3 writes + end", "message/health", "message/floor");

    benchmark::RegisterBenchmark("start_frame/no_poll", BM_StartFrame)->Unit(benchmark::kNanosecond);
    benchmark::RegisterBenchmark("start_frame/floor", BM_StartFrameFloor)->Unit(benchmark::kNanosecond);
    AddRow("StartFrame: no poll", "start_frame/no_poll", "start_frame/floor");
}

}  // namespace bench
