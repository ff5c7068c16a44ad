// What each call of a plug-in hook wrote into meta_globals_t::mres.
// Counts per (table, slot, phase, result) are always kept; the call-by-call
// list can be switched off for long runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "slot_names.h"

namespace host {

enum class HookTable : uint8_t { kDll, kEngine };
enum class Phase : uint8_t { kPre, kPost };

struct HookCall {
    HookTable table;
    Phase phase;
    int slot;
    META_RES mres;  // MRES_UNSET when the hook wrote nothing
    const char* name() const;
};

class HookLog {
public:
    void Record(HookTable table, int slot, Phase phase, META_RES mres);

    const std::vector<HookCall>& calls() const { return calls_; }
    void set_recording(bool on) { recording_ = on; }
    void Clear();

    // By slot number.
    int Count(HookTable table, int slot, Phase phase) const;
    int Count(HookTable table, int slot, Phase phase, META_RES mres) const;
    std::optional<META_RES> Last(HookTable table, int slot, Phase phase) const;
    std::vector<META_RES> Results(HookTable table, int slot, Phase phase) const;

    // By member: hooks.Last(&DLL_FUNCTIONS::pfnClientCommand),
    // hooks.Count(&enginefuncs_t::pfnWriteByte, Phase::kPre, MRES_HANDLED).
    template <typename F>
    int Count(F DLL_FUNCTIONS::*m, Phase p = Phase::kPre) const { return Count(HookTable::kDll, SlotOfMember(m), p); }
    template <typename F>
    int Count(F enginefuncs_t::*m, Phase p = Phase::kPre) const { return Count(HookTable::kEngine, SlotOfMember(m), p); }
    template <typename F>
    int Count(F DLL_FUNCTIONS::*m, Phase p, META_RES r) const { return Count(HookTable::kDll, SlotOfMember(m), p, r); }
    template <typename F>
    int Count(F enginefuncs_t::*m, Phase p, META_RES r) const { return Count(HookTable::kEngine, SlotOfMember(m), p, r); }
    template <typename F>
    std::optional<META_RES> Last(F DLL_FUNCTIONS::*m, Phase p = Phase::kPre) const { return Last(HookTable::kDll, SlotOfMember(m), p); }
    template <typename F>
    std::optional<META_RES> Last(F enginefuncs_t::*m, Phase p = Phase::kPre) const { return Last(HookTable::kEngine, SlotOfMember(m), p); }
    template <typename F>
    std::vector<META_RES> Results(F DLL_FUNCTIONS::*m, Phase p = Phase::kPre) const { return Results(HookTable::kDll, SlotOfMember(m), p); }
    template <typename F>
    std::vector<META_RES> Results(F enginefuncs_t::*m, Phase p = Phase::kPre) const { return Results(HookTable::kEngine, SlotOfMember(m), p); }

    // Hook calls that left mres unwritten, over all hooks since the last Clear.
    int UnsetCount() const;
    // "pfnSpawn (pre)" for each such call, for a readable failure message.
    std::vector<std::string> UnsetCalls() const;
    int total() const { return total_; }

private:
    static int Key(HookTable table, int slot, Phase phase) {
        return (table == HookTable::kDll ? 0 : kDllFuncCount) * 2 + slot * 2 + (phase == Phase::kPost ? 1 : 0);
    }
    static constexpr int kKeys = (kDllFuncCount + kEngineFuncCount) * 2;

    bool recording_ = true;
    std::vector<HookCall> calls_;
    uint32_t counts_[kKeys][5] = {};
    int total_ = 0;
};

}  // namespace host
