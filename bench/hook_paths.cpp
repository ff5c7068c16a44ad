// The plug-in's per-frame hooks, each called the way the engine and Metamod
// call it: through the hook table Metamod collected from the loaded library,
// with the result code unset before the call and, in a post hook, orig_ret
// pointing at the game's own result. Each beside a floor called in exactly
// the same way.
#include <string>

#include <benchmark/benchmark.h>

#include "bench_context.h"
#include "metamod_dispatch.h"
#include "paths.h"

namespace bench {

namespace {

using PackHook = int (*)(entity_state_t*, int, edict_t*, edict_t*, int, int, unsigned char*);

// The context is looked up at every call, not kept, because it is reassigned for each mod's
// server. S() and M() dereference its standard server, so they work only between StartContext and
// the reset that follows each mod's run.
Context& C() { return TheContext(); }
host::Server& S() { return C().standard->server(); }
host::Metamod& M() { return S().metamod(); }

// --- AddToFullPack ---

struct PackCase {
    int viewer;
    // A function instead of a pointer, so that the entity is looked up in Begin, on the running
    // server and after prepare has changed it.
    edict_t* (*entity)();
    int player;
    // What the plug-in's hook must report and return on this path.
    META_RES expectedResult;
    // Counts for the client only together with MRES_OVERRIDE: 0 then withholds the entity and 1
    // sends it. With MRES_IGNORED the game's own result stands, so a 0 there hides nothing.
    int expectedSend;
    // Sets the server up for the path (true) and back (false).
    void (*prepare)(bool on);
};

edict_t* Scenery() { return C().standard->Scenery(); }
edict_t* EnemyDot() { return C().standard->Dot(2); }
edict_t* TeammateDot() { return C().standard->Dot(3); }
edict_t* OwnDot() { return C().standard->Dot(1); }
edict_t* OwnBeam() { return C().standard->Beam(1); }

// The game packs the entity first (so the state is what it would be), then
// the hook is called on that state over and over.
class PackPath : public Path {
public:
    // With plugin false the same case is packed and called, but prepare is skipped and the result
    // is not checked, since a floor hook reports MRES_IGNORED whatever the case expects.
    PackPath(PackHook hook, const PackCase& c, bool plugin) : hook_(hook), c_(c), plugin_(plugin) {}

    bool Begin(std::string* error) override {
        // Comes before the lookup and the packing, so that both see the server in the state the
        // path needs.
        if (plugin_ && c_.prepare)
            c_.prepare(true);
        host_ = S().Entity(c_.viewer);
        ent_ = c_.entity();
        e_ = S().IndexOf(ent_);
        packed_ = entity_state_t{};
        gameResult_ = S().game().AddToFullPack(&packed_, e_, ent_, host_, 0, c_.player, nullptr);
        BeforePost(C().meta, &gameResult_);
        const int send = hook_(&packed_, e_, ent_, host_, 0, c_.player, nullptr);
        // Checks one call before any is measured, so that a hook that leaves early is not timed
        // under this name. For the own beam, a hook that still hid it would return 0 where 1 is
        // expected, and Begin fails.
        if (plugin_ && (C().meta->mres != c_.expectedResult || send != c_.expectedSend)) {
            *error = "the hook took another path than this one";
            return false;
        }
        return true;
    }

    // The globals are reset before every call because the hook overwrites mres. The entity is not
    // packed again in between: whatever a hook writes into packed_ is what its next call starts
    // from.
    void Run(int64_t calls) override {
        const PackHook hook = hook_;
        meta_globals_t* meta = C().meta;
        for (int64_t i = 0; i < calls; ++i) {
            BeforePost(meta, &gameResult_);
            int result = hook(&packed_, e_, ent_, host_, 0, c_.player, nullptr);
            benchmark::DoNotOptimize(result);
        }
    }

    // Runs after a failed Begin too, as both callers call End either way, so a prepared server
    // does not leak into the next path.
    void End() override {
        if (plugin_ && c_.prepare)
            c_.prepare(false);
    }

private:
    PackHook hook_;
    PackCase c_;
    bool plugin_;
    edict_t* host_ = nullptr;
    edict_t* ent_ = nullptr;
    int e_ = 0;
    entity_state_t packed_{};
    // A member, not a local of Begin, because orig_ret points at it during every call in Run.
    int gameResult_ = 0;
};

// Takes the hook pointers from the tables as the suite is built, so the plug-in and the floors
// must be loaded by then. A target left at 0 means the row has none.
void AddPack(Suite* suite, const std::string& name, const std::string& label, const PackCase& c,
             double target = 0.0) {
    suite->Add(name, std::make_unique<PackPath>(M().dll_post().pfnAddToFullPack, c, true), 1000);
    suite->Add(name + "/floor", std::make_unique<PackPath>(C().floor.AddToFullPack_Post, c, false), 1000);
    suite->AddRow(label, name, name + "/floor", target);
}

// Switches take effect at the next poll of the cvars.
void SetSwitch(const char* cvar, const char* value) {
    S().SetCvar(cvar, value);
    // Without these frames the cvar would hold the new value while the plug-in still acted on the
    // old one.
    S().RunFor(0.3f);
}

// Turning it off writes 0; the value held before is not remembered.
void ShowOwnBeam(bool on) { SetSwitch("emberline_show_own_beam", on ? "1" : "0"); }

// Acts on player 1, the viewer of the case that uses it, and runs no frames afterwards.
void ViewerDead(bool dead) {
    host::Player viewer = S().Player(1);
    if (dead)
        viewer.Dies();
    else
        viewer.Respawns();
}

// --- PlayerPostThink against the host's own trace of the same segment ---

class PostThinkPath : public Path {
public:
    bool Begin(std::string* error) override {
        player_ = S().Entity(1);
        const uint32_t traces = S().engine().calls("pfnTraceLine");
        BeforePre(C().meta);
        M().dll_pre().pfnPlayerPostThink(player_);
        // The count must rise by exactly one, say from 40 to 41: no trace means no laser was
        // updated, and a second would make the single-trace floor an unfair match.
        if (C().meta->mres != MRES_HANDLED || S().engine().calls("pfnTraceLine") != traces + 1) {
            *error = "the update did not draw the laser with one trace";
            return false;
        }
        return true;
    }

    void Run(int64_t calls) override {
        void (*hook)(edict_t*) = M().dll_pre().pfnPlayerPostThink;
        meta_globals_t* meta = C().meta;
        for (int64_t i = 0; i < calls; ++i) {
            BeforePre(meta);
            hook(player_);
        }
    }

private:
    edict_t* player_ = nullptr;
};

// The floor here is not an empty hook. Begin lets the plug-in update the laser once and records
// the trace it asks for; Run then repeats that trace alone, so the ratio shows what the hook adds
// to it.
class LaserTracePath : public Path {
public:
    bool Begin(std::string* error) override {
        bool seen = false;
        S().world().set_override([&](const host::TraceQuery& q, TraceResult*) {
            // Keeps the first query only; later ones leave it untouched.
            if (!seen) {
                query_ = q;
                seen = true;
            }
            return false;
        });
        BeforePre(C().meta);
        M().dll_pre().pfnPlayerPostThink(S().Entity(1));
        // Has to be removed before returning: the callback refers to the local `seen`, and it
        // would also add its own cost to every trace timed in Run.
        S().world().set_override(nullptr);
        if (!seen)
            *error = "the update made no trace";
        return seen;
    }

    void Run(int64_t calls) override {
        void (*trace)(const float*, const float*, int, edict_t*, TraceResult*) = M().plugin_engine_table().pfnTraceLine;
        // The recorded query holds the entity as const, while the engine's function takes a plain
        // pointer.
        edict_t* skip = const_cast<edict_t*>(query_.skip);
        TraceResult result{};
        for (int64_t i = 0; i < calls; ++i) {
            trace(query_.start, query_.end, query_.noMonsters, skip, &result);
            benchmark::DoNotOptimize(result);
        }
    }

private:
    host::TraceQuery query_;
};

// --- the message hooks for a message that is not CurWeapon ---

struct MessageHooks {
    void (*begin)(int, int, const float*, edict_t*);
    void (*writeByte)(int);
    void (*writeShort)(int);
    void (*writeLong)(int);
    void (*end)();
};

class MessagePath : public Path {
public:
    explicit MessagePath(const MessageHooks& hooks) : h_(hooks) {}

    bool Begin(std::string*) override {
        type_ = S().game().msg("Health");
        to_ = S().Entity(1);
        return true;
    }

    // One call is a whole message, five hook calls in the order begin, writes, end, so a batch of
    // 1000 makes 5000 hook calls. The globals are reset before each of the five, not once per
    // message.
    void Run(int64_t calls) override {
        meta_globals_t* meta = C().meta;
        for (int64_t i = 0; i < calls; ++i) {
            BeforePre(meta);
            h_.begin(MSG_ONE, type_, nullptr, to_);
            BeforePre(meta);
            h_.writeByte(100);
            BeforePre(meta);
            h_.writeShort(5);
            BeforePre(meta);
            h_.writeLong(7);
            BeforePre(meta);
            h_.end();
        }
    }

private:
    MessageHooks h_;
    int type_ = 0;
    edict_t* to_ = nullptr;
};

// --- StartFrame between two polls: the clock stands still between calls ---

class StartFramePath : public Path {
public:
    StartFramePath(void (*hook)(), bool plugin) : hook_(hook), plugin_(plugin) {}

    bool Begin(std::string* error) override {
        // A poll shows itself by its cvar reads, so an unchanged count after one call proves that
        // this call did not poll.
        const uint32_t reads = S().engine().calls("pfnCVarGetFloat");
        Run(1);
        if (plugin_ && S().engine().calls("pfnCVarGetFloat") != reads) {
            *error = "StartFrame polled the cvars";
            return false;
        }
        return true;
    }

    void Run(int64_t calls) override {
        void (*hook)() = hook_;
        meta_globals_t* meta = C().meta;
        for (int64_t i = 0; i < calls; ++i) {
            BeforePre(meta);
            hook();
        }
    }

private:
    void (*hook_)();
    bool plugin_;
};

}  // namespace

// Needs the context set, since the hook pointers are copied out of its tables here. Names are
// given without the mod, which Suite puts in front.
void AddHookPaths(Suite* suite) {
    const std::string sides = std::string(" (") + suite->mod.sideRule + ")";
    // An entity that is no laser is almost every call: within 1.3x of the
    // empty hook; another player's laser within 2x under every team rule.
    AddPack(suite, "pack/scenery", "AddToFullPack: no player, no laser",
            {1, Scenery, 0, MRES_IGNORED, 0, nullptr}, 1.3);
    // The values are viewer, entity, player flag, expected result, expected send and prepare.
    AddPack(suite, "pack/enemy_laser", "AddToFullPack: enemy's dot" + sides,
            {1, EnemyDot, 0, MRES_OVERRIDE, 0, nullptr}, 2.0);
    AddPack(suite, "pack/teammate_laser", "AddToFullPack: teammate's dot" + sides,
            {1, TeammateDot, 0, MRES_OVERRIDE, 1, nullptr}, 2.0);
    AddPack(suite, "pack/own_dot", "AddToFullPack: own dot, re-aimed (one trace)",
            {1, OwnDot, 0, MRES_OVERRIDE, 1, nullptr});
    AddPack(suite, "pack/own_beam", "AddToFullPack: own beam, re-aimed (one trace)",
            {1, OwnBeam, 0, MRES_OVERRIDE, 1, ShowOwnBeam});
    // The same dot as in pack/enemy_laser, but with the viewer dead the hook must leave the game's
    // result alone.
    AddPack(suite, "pack/dead_viewer", "AddToFullPack: dead viewer, enemy's dot",
            {1, EnemyDot, 0, MRES_IGNORED, 0, ViewerDead});

    suite->Add("post_think/laser", std::make_unique<PostThinkPath>(), 1000);
    suite->Add("post_think/floor", std::make_unique<LaserTracePath>(), 1000);
    suite->AddRow("PlayerPostThink: laser, one trace (floor: the trace)", "post_think/laser", "post_think/floor");

    const enginefuncs_t& pre = M().engine_pre();
    const FloorHooks& f = C().floor;
    suite->Add("message/health",
               std::make_unique<MessagePath>(MessageHooks{pre.pfnMessageBegin, pre.pfnWriteByte, pre.pfnWriteShort,
                                                          pre.pfnWriteLong, pre.pfnMessageEnd}),
               1000);
    // One floor function stands in for all three writes, as their signatures are the same.
    suite->Add("message/floor",
               std::make_unique<MessagePath>(
                   MessageHooks{f.MessageBegin, f.WriteValue, f.WriteValue, f.WriteValue, f.MessageEnd}),
               1000);
    suite->AddRow("Message hooks: Health, begin + 3 writes + end", "message/health", "message/floor");

    suite->Add("start_frame/no_poll", std::make_unique<StartFramePath>(M().dll_pre().pfnStartFrame, true), 1000);
    suite->Add("start_frame/floor", std::make_unique<StartFramePath>(f.StartFrame, false), 1000);
    suite->AddRow("StartFrame: no poll", "start_frame/no_poll", "start_frame/floor");
}

}  // namespace bench
