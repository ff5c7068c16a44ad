// emberline_prehook_count: whether a pre hook on AddToFullPack, which spares
// the game the packing of a laser the viewer must not see, pays for itself.
// It runs the Counter-Strike standard server with a copy of the plug-in that
// carries both the shipped post hook and a pre-hook design of the same
// decision (prehook_model.cpp), takes one frame's packing (32 viewers, 256
// entities each) and calls it the way Metamod would under each design:
//   post: the game's AddToFullPack, then Metamod's post dispatch of our hook;
//   pre:  Metamod's pre dispatch of the design's hook, then the game's
//         AddToFullPack unless the hook superseded it;
//   floor: the game, then the post dispatch of an empty hook;
//   game: the game alone, for every entity and for the hidden lasers alone.
// Metamod's dispatch is counted as the benchmarks' floors count it: the
// globals it writes before a hook and the call. Each loop runs a number of
// frames between CALLGRIND_ZERO_STATS and a dump named
// "<case>/<loop>@<frames>"; scripts/callgrind-prehook.sh turns the dumps into
// instructions per frame. Before counting, every entity of the frame goes
// through both designs and must reach the client the same (result and every
// packed field).
//   valgrind --tool=callgrind emberline_prehook_count
#include <dlfcn.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "floor_hooks.h"
#include "metamod_dispatch.h"
#include "standard_server.h"

namespace {

using bench::BeforePost;
using bench::BeforePre;
using PackHook = int (*)(entity_state_t*, int, edict_t*, edict_t*, int, int, unsigned char*);

constexpr int kFramesCounted = 10;

struct Case {
    const char* name;
    const char* enemySees;
    const char* showOwnBeam;
};

// Counter-Strike's standard server hides every enemy's laser and, by
// default, each viewer's own beam; with enemysees 1 only the own beam; with
// the own beam shown as well, nothing.
constexpr Case kCases[] = {
    {"enemysees0", "0", "0"},
    {"enemysees1", "1", "0"},
    {"nothing_hidden", "1", "1"},
};

struct Item {
    int viewer;
    edict_t* host;
    int e;
    edict_t* ent;
    int player;
};

struct Hooks {
    PackHook game;
    PackHook post;
    PackHook pre;
    PackHook floor;
};

inline int PackPost(meta_globals_t* meta, const Hooks& h, PackHook post, const Item& it, entity_state_t* state) {
    int game = h.game(state, it.e, it.ent, it.host, 0, it.player, nullptr);
    BeforePost(meta, &game);
    const int mine = post(state, it.e, it.ent, it.host, 0, it.player, nullptr);
    return meta->mres == MRES_OVERRIDE ? mine : game;
}

inline int PackPre(meta_globals_t* meta, const Hooks& h, const Item& it, entity_state_t* state) {
    BeforePre(meta);
    const int mine = h.pre(state, it.e, it.ent, it.host, 0, it.player, nullptr);
    return meta->mres == MRES_SUPERCEDE ? mine : h.game(state, it.e, it.ent, it.host, 0, it.player, nullptr);
}

// The frame's packing as the engine offered it: viewer by viewer.
std::vector<Item> FramePacking(host::Server& server) {
    std::vector<Item> items;
    for (int viewer = 1; viewer <= bench::kPlayers; ++viewer)
        for (const host::PackedEntity& p : server.PackedFor(viewer))
            items.push_back({viewer, server.Entity(viewer), p.number, p.edict, p.number <= bench::kPlayers ? 1 : 0});
    return items;
}

// Both designs on every entity: false, with the first difference, when a
// client would receive anything else. Counts the lasers the game packs and
// the client does not get.
bool SameForClients(meta_globals_t* meta, const Hooks& h, const std::vector<Item>& items, int* hidden,
                    std::vector<Item>* hiddenItems) {
    *hidden = 0;
    entity_state_t a{}, b{};
    for (const Item& it : items) {
        std::memset(static_cast<void*>(&a), 0, sizeof(a));
        std::memset(static_cast<void*>(&b), 0, sizeof(b));
        const int post = PackPost(meta, h, h.post, it, &a);
        const int pre = PackPre(meta, h, it, &b);
        if (post != pre || (post != 0 && std::memcmp(&a, &b, sizeof(a)) != 0)) {
            std::fprintf(stderr, "viewer %d, entity %d: post hook %d, pre hook %d%s\n", it.viewer, it.e,
                         post, pre, post == pre ? ", packed differently" : "");
            return false;
        }
        entity_state_t scratch{};
        if (post == 0 && h.game(&scratch, it.e, it.ent, it.host, 0, it.player, nullptr) != 0) {
            ++*hidden;
            hiddenItems->push_back(it);
        }
    }
    return true;
}

template <typename Body>
void Count(const std::string& name, std::vector<entity_state_t>* states, const std::vector<Item>& items,
           Body body) {
    const std::string dump = name + "@" + std::to_string(kFramesCounted);
    long sink = 0;
    for (size_t i = 0; i < items.size(); ++i)  // lazy binding behind us
        sink += body(items[i], &(*states)[i]);
    CALLGRIND_ZERO_STATS;
    for (int frame = 0; frame < kFramesCounted; ++frame)
        for (size_t i = 0; i < items.size(); ++i)
            sink += body(items[i], &(*states)[i]);
    CALLGRIND_DUMP_STATS_AT(dump.c_str());
    if (sink < 0)
        std::printf("?\n");
}

}  // namespace

int main() {
    bench::StandardServer standard(bench::kCounterStrike, EMBERLINE_PREHOOK_MODEL_PATH);
    std::string error;
    if (!standard.Start(&error)) {
        std::fprintf(stderr, "emberline_prehook_count: %s\n", error.c_str());
        return 1;
    }
    host::Server& server = standard.server();
    meta_globals_t* meta = &server.metamod().globals();
    bench::FloorHooks floor;
    const char* floorError = nullptr;
    void* model = dlopen(EMBERLINE_PREHOOK_MODEL_PATH, RTLD_NOW | RTLD_NOLOAD);
    Hooks h{server.game().table().pfnAddToFullPack, server.metamod().dll_post().pfnAddToFullPack,
            model ? reinterpret_cast<PackHook>(dlsym(model, "ModelAddToFullPack")) : nullptr, nullptr};
    if (!bench::LoadFloorHooks(meta, &floor, &floorError) || !h.pre || !h.post) {
        std::fprintf(stderr, "emberline_prehook_count: no floor, post hook or pre hook (%s)\n",
                     floorError ? floorError : dlerror());
        return 1;
    }
    h.floor = floor.AddToFullPack_Post;

    // The model decides as the shipped hook does with every move sent: holding
    // back unseen moves costs both designs the same, so it is left out of both.
    server.SetCvar("emberline_move_threshold", "0");
    for (const Case& c : kCases) {
        server.SetCvar("emberline_enemysees", c.enemySees);
        server.SetCvar("emberline_show_own_beam", c.showOwnBeam);
        server.RunFor(0.3f);  // the next poll reads them
        const std::vector<Item> items = FramePacking(server);
        int hidden = 0;
        std::vector<Item> hiddenItems;
        if (!SameForClients(meta, h, items, &hidden, &hiddenItems)) {
            std::fprintf(stderr, "emberline_prehook_count: %s: the designs pack differently\n", c.name);
            return 1;
        }
        std::printf("%s packed %zu hidden %d\n", c.name, items.size(), hidden);
        std::fflush(stdout);

        std::vector<entity_state_t> states(items.size());
        const std::string name = c.name;
        Count(name + "/post", &states, items,
              [&](const Item& it, entity_state_t* s) { return PackPost(meta, h, h.post, it, s); });
        Count(name + "/pre", &states, items, [&](const Item& it, entity_state_t* s) { return PackPre(meta, h, it, s); });
        Count(name + "/floor", &states, items,
              [&](const Item& it, entity_state_t* s) { return PackPost(meta, h, h.floor, it, s); });
        Count(name + "/game", &states, items, [&](const Item& it, entity_state_t* s) {
            return h.game(s, it.e, it.ent, it.host, 0, it.player, nullptr);
        });
        Count(name + "/game_hidden", &states, hiddenItems, [&](const Item& it, entity_state_t* s) {
            return h.game(s, it.e, it.ent, it.host, 0, it.player, nullptr);
        });
    }
    return 0;
}
