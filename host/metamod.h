// The Metamod side of the server: loads the plug-in in Metamod's order,
// offers its globals and utility functions, collects its four hook tables
// and calls its hooks around the game library's and the engine's functions.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "engine.h"
#include "hook_log.h"
#include "plugin_library.h"

namespace host {

class Metamod {
public:
    Metamod(Engine& engine, const DLL_FUNCTIONS& game, gamedll_funcs_t* gamedllFuncs);

    // --- options ---
    // Version string passed to Meta_Query unless a call names its own.
    void set_interface_version(const std::string& v) { interfaceVersion_ = v; }
    const std::string& interface_version() const { return interfaceVersion_; }
    // Hand the plug-in a 159-slot engine table whose two slots past the
    // 157 hold sentinels (Engine::ExtraSlotsIntact tells whether they
    // survived).
    void set_wide_engine_table(bool on) { wideTable_ = on; }

    // --- loading, as Metamod does it, or one step at a time ---
    void SetExports(const PluginExports& exports) { exports_ = exports; }
    const PluginExports& exports() const { return exports_; }
    // GiveFnptrsToDll, Meta_Query, Meta_Attach, the getters. Stops at the
    // first refusal; true when the plug-in is running.
    bool Load(PLUG_LOADTIME phase);

    void GiveFnptrs();
    int Query() { return Query(interfaceVersion_.c_str()); }
    int Query(const char* version, bool nullInfoSlot = false, bool nullUtilTable = false);
    int Attach(PLUG_LOADTIME phase, bool nullFunctionTable = false, bool nullGlobals = false);
    // Calls the getters the plug-in named in META_FUNCTIONS, with versions
    // 140 and 138, into zeroed tables. False when one refuses.
    bool CollectTables();
    int Detach(PLUG_LOADTIME now, PL_UNLOAD_REASON reason);
    // Forgets the hook tables: nothing of the plug-in is called any more.
    void Unhook();

    // Direct calls of one getter, for tests of refusals. The table, unless
    // null, is a zeroed scratch table whose contents land in *out.
    struct GetterCall {
        int result = 0;
        int version = 0;  // the version argument after the call
    };
    GetterCall CallEntityApi2(bool post, int version, bool nullTable = false, DLL_FUNCTIONS* out = nullptr);
    GetterCall CallEngineFunctions(bool post, int version, bool nullTable = false, enginefuncs_t* out = nullptr);

    // --- state ---
    bool attached() const { return attached_; }
    bool hooked() const { return hooked_; }
    plugin_info_t* info() const { return info_; }
    const META_FUNCTIONS& meta_functions() const { return metaFunctions_; }
    meta_globals_t& globals() { return globals_; }
    mutil_funcs_t& util() { return util_; }
    const enginefuncs_t& plugin_engine_table() const { return pluginEngine_; }
    const DLL_FUNCTIONS& dll_pre() const { return dllPre_; }
    const DLL_FUNCTIONS& dll_post() const { return dllPost_; }
    const enginefuncs_t& engine_pre() const { return enginePre_; }
    const enginefuncs_t& engine_post() const { return enginePost_; }
    HookLog& hooks() { return hooks_; }
    // Metamod's own complaints: unset results, a wrong PLID, getters that
    // write past their table, and so on.
    const std::vector<std::string>& errors() const { return errors_; }
    void Complain(const std::string& text) { errors_.push_back(text); }

    // --- user messages, as Metamod learns them from the game ---
    void NoteUserMessage(const char* name, int id, int size);
    int UserMsgId(const char* name, int* size) const;
    const char* UserMsgName(int id, int* size) const;

    // --- dispatch ---
    // A game-library function called by the engine, with the plug-in's
    // pre and post hooks around it.
    template <auto Member, typename... Args>
    auto CallGame(Args&&... args) {
        return Dispatch(HookTable::kDll, SlotOfMember(Member), dllPre_.*Member, game_.*Member, dllPost_.*Member,
                        std::forward<Args>(args)...);
    }
    // An engine function called by the game library through Metamod's
    // table, with the plug-in's engine hooks around it.
    template <auto Member, typename... Args>
    auto CallEngine(Args&&... args) {
        return Dispatch(HookTable::kEngine, SlotOfMember(Member), enginePre_.*Member, engine_.table().*Member,
                        enginePost_.*Member, std::forward<Args>(args)...);
    }

private:
    template <typename R, typename... A, typename... Args>
    R Dispatch(HookTable table, int slot, R (*pre)(A...), R (*real)(A...), R (*post)(A...), Args&&... args);
    META_RES TakeResult(HookTable table, int slot, Phase phase);
    void BuildPluginEngineTable();

    Engine& engine_;
    const DLL_FUNCTIONS& game_;
    gamedll_funcs_t* gamedllFuncs_;
    PluginExports exports_;
    std::string interfaceVersion_ = META_INTERFACE_VERSION;
    bool wideTable_ = false;

    plugin_info_t* info_ = nullptr;
    META_FUNCTIONS metaFunctions_{};
    meta_globals_t globals_{};
    mutil_funcs_t util_{};
    enginefuncs_t pluginEngine_{};
    DLL_FUNCTIONS dllPre_{}, dllPost_{};
    enginefuncs_t enginePre_{}, enginePost_{};
    bool attached_ = false;
    bool hooked_ = false;

    struct KnownMessage {
        std::string name;
        int id;
        int size;
    };
    std::vector<KnownMessage> messages_;
    HookLog hooks_;
    std::vector<std::string> errors_;
};

// The Metamod of the running server.
Metamod& CurrentMetamod();

// --- dispatch, as Metamod's hook macros do it ---
template <typename R, typename... A, typename... Args>
R Metamod::Dispatch(HookTable table, int slot, R (*pre)(A...), R (*real)(A...), R (*post)(A...), Args&&... args) {
    constexpr bool kVoid = std::is_void_v<R>;
    using Value = std::conditional_t<kVoid, int, R>;
    Value overrideValue{};
    Value result{};
    META_RES status = MRES_IGNORED;
    const Caller outer = engine_.caller();

    globals_.status = MRES_UNSET;
    globals_.prev_mres = MRES_UNSET;
    globals_.orig_ret = nullptr;
    globals_.override_ret = nullptr;

    if (pre) {
        globals_.mres = MRES_UNSET;
        engine_.set_caller(Caller::kPlugin);
        if constexpr (kVoid)
            pre(static_cast<A>(args)...);
        else
            overrideValue = pre(static_cast<A>(args)...);
        engine_.set_caller(outer);
        META_RES m = TakeResult(table, slot, Phase::kPre);
        if (m > status)
            status = m;
    }

    // A superseding pre hook keeps the game or engine from running; its
    // return value stands instead.
    if (status == MRES_SUPERCEDE) {
        result = overrideValue;
    } else if (real) {
        engine_.set_caller(Caller::kGame);
        if constexpr (kVoid)
            real(static_cast<A>(args)...);
        else
            result = real(static_cast<A>(args)...);
        engine_.set_caller(outer);
        if (status == MRES_OVERRIDE)
            result = overrideValue;
    }

    if (post) {
        Value origValue = result;
        globals_.mres = MRES_UNSET;
        globals_.status = status;
        globals_.prev_mres = MRES_UNSET;
        globals_.orig_ret = kVoid ? nullptr : static_cast<void*>(&origValue);
        Value postValue{};
        engine_.set_caller(Caller::kPlugin);
        if constexpr (kVoid)
            post(static_cast<A>(args)...);
        else
            postValue = post(static_cast<A>(args)...);
        engine_.set_caller(outer);
        META_RES m = TakeResult(table, slot, Phase::kPost);
        if (m == MRES_OVERRIDE)
            result = postValue;
        globals_.orig_ret = nullptr;
    }

    if constexpr (!kVoid)
        return result;
}

}  // namespace host
