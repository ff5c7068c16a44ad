/*
 * Keeps two records of hook results: a table of counters, and a list of calls in order that grows
 * only while recording is on. Count and UnsetCount read the counters, so they cover every call
 * since the last Clear. Last, Results and UnsetCalls walk the list and miss whatever ran with
 * recording off.
 */
#include "hook_log.h"

#include <cstring>

namespace host {

const char* HookCall::name() const {
    if (table == HookTable::kDll)
        return slot >= 0 && slot < kDllFuncCount ? kDllSlotNames[slot] : "?";
    return slot >= 0 && slot < kEngineFuncCount ? kEngineSlotNames[slot] : "?";
}

void HookLog::Record(HookTable table, int slot, Phase phase, META_RES mres) {
    // A result outside 0 to 4 is counted in column 0, the one UnsetCount sums, while the list
    // keeps the raw value.
    int m = static_cast<int>(mres);
    if (m < 0 || m > 4)
        m = 0;
    // Key does not check the slot, so it must be valid for its table. DLL slot 3 in the post phase
    // gives row 7.
    ++counts_[Key(table, slot, phase)][m];
    ++total_;
    if (recording_)
        calls_.push_back({table, phase, slot, mres});
}

void HookLog::Clear() {
    calls_.clear();
    std::memset(counts_, 0, sizeof(counts_));
    total_ = 0;
}

int HookLog::Count(HookTable table, int slot, Phase phase) const {
    int n = 0;
    for (uint32_t c : counts_[Key(table, slot, phase)])
        n += static_cast<int>(c);
    return n;
}

int HookLog::Count(HookTable table, int slot, Phase phase, META_RES mres) const {
    int m = static_cast<int>(mres);
    return m < 0 || m > 4 ? 0 : static_cast<int>(counts_[Key(table, slot, phase)][m]);
}

// Searches from the newest call back; no match gives nullopt, which differs from a recorded
// MRES_UNSET.
std::optional<META_RES> HookLog::Last(HookTable table, int slot, Phase phase) const {
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
        if (it->table == table && it->slot == slot && it->phase == phase)
            return it->mres;
    return std::nullopt;
}

std::vector<META_RES> HookLog::Results(HookTable table, int slot, Phase phase) const {
    std::vector<META_RES> out;
    for (const auto& c : calls_)
        if (c.table == table && c.slot == slot && c.phase == phase)
            out.push_back(c.mres);
    return out;
}

int HookLog::UnsetCount() const {
    int n = 0;
    for (const auto& row : counts_)
        n += static_cast<int>(row[0]);
    return n;
}

std::vector<std::string> HookLog::UnsetCalls() const {
    std::vector<std::string> out;
    for (const auto& c : calls_)
        if (c.mres == MRES_UNSET)
            out.push_back(std::string(c.name()) + (c.phase == Phase::kPost ? " (post)" : " (pre)"));
    return out;
}

}  // namespace host
