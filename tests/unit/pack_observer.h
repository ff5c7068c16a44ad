// The linked plug-in with an observer standing in for its AddToFullPack post
// hook. Metamod calls the observer exactly where and how it would call the
// hook (result code unset, orig_ret pointing at the game's own result); the
// observer makes the call itself and sees what the hook reported before
// Metamod takes it. The hook is swapped where the plug-in names its table
// getters (Meta_Attach), so neither the plug-in nor the simulated server
// knows about it.
//   MyObserver observer;
//   server.LoadPlugin(ObservedLinkedPlugin(&observer));
#pragma once

#include "linked_plugin.h"

class PackObserver {
public:
    using Hook = int (*)(entity_state_t* state, int e, edict_t* ent, edict_t* host, int hostflags, int player,
                         unsigned char* pSet);
    virtual ~PackObserver() = default;
    // One call of the post hook; returns what the hook returned.
    virtual int Observe(Hook hook, entity_state_t* state, int e, edict_t* ent, edict_t* host, int hostflags,
                        int player, unsigned char* pSet) = 0;
};

namespace pack_observer_detail {

inline PackObserver* g_observer = nullptr;
inline GETENTITYAPI2_FN g_pluginDllPostGetter = nullptr;
inline PackObserver::Hook g_pluginPackPost = nullptr;

inline int ObservedPackPost(entity_state_t* state, int e, edict_t* ent, edict_t* host, int hostflags, int player,
                            unsigned char* pSet) {
    if (g_observer == nullptr)
        return g_pluginPackPost(state, e, ent, host, hostflags, player, pSet);
    return g_observer->Observe(g_pluginPackPost, state, e, ent, host, hostflags, player, pSet);
}

inline int ObservedDllPostGetter(DLL_FUNCTIONS* table, int* version) {
    const int ok = g_pluginDllPostGetter(table, version);
    if (ok && table != nullptr && table->pfnAddToFullPack != nullptr) {
        g_pluginPackPost = table->pfnAddToFullPack;
        table->pfnAddToFullPack = &ObservedPackPost;
    }
    return ok;
}

inline int ObservedAttach(PLUG_LOADTIME now, META_FUNCTIONS* functions, meta_globals_t* globals,
                          gamedll_funcs_t* gameFunctions) {
    const int ok = Meta_Attach(now, functions, globals, gameFunctions);
    if (ok && functions != nullptr && functions->pfnGetEntityAPI2_Post != nullptr) {
        g_pluginDllPostGetter = functions->pfnGetEntityAPI2_Post;
        functions->pfnGetEntityAPI2_Post = &ObservedDllPostGetter;
    }
    return ok;
}

}  // namespace pack_observer_detail

// LinkedPlugin() with its AddToFullPack post hook going through `observer`;
// null lets the calls through unobserved.
inline host::PluginExports ObservedLinkedPlugin(PackObserver* observer) {
    pack_observer_detail::g_observer = observer;
    host::PluginExports exports = LinkedPlugin();
    exports.Meta_Attach = &pack_observer_detail::ObservedAttach;
    return exports;
}
