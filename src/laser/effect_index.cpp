#include "laser/effect_index.h"

#include "laser/player_slot.h"

// Zero-initialised: no handler holds an entity when the library is loaded.
EffectIndexEntry g_EffectIndex[kEffectIndexSize];

namespace {

constexpr int kHolderCount = kSlotCount * 2;

// The handler number of a pointer field, or -1 when the field is no beam or
// dot of g_Players (a handler a test or a caller keeps elsewhere).
int HolderOfField(const void* field) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(field);
    const uintptr_t begin = reinterpret_cast<uintptr_t>(&g_Players[0]);
    const uintptr_t end = reinterpret_cast<uintptr_t>(&g_Players[kSlotCount]);
    if (address < begin || address >= end)
        return -1;
    const int slot = static_cast<int>((address - begin) / sizeof(PlayerSlot));
    if (field == &g_Players[slot].beam.entity)
        return slot * 2;
    if (field == &g_Players[slot].dot.entity)
        return slot * 2 + 1;
    return -1;
}

// The entry of `ent`, or the free entry where it would go.
uint32_t Locate(const edict_t* ent) {
    uint32_t i = EffectIndexHome(ent);
    while (g_EffectIndex[i].entity != nullptr && g_EffectIndex[i].entity != ent)
        i = (i + 1) & kEffectIndexMask;
    return i;
}

// Empties entry `hole` and moves later entries of its probe run back, so no
// lookup ever stops early on a gap (linear probing without tombstones).
void Erase(uint32_t hole) {
    uint32_t next = hole;
    for (;;) {
        next = (next + 1) & kEffectIndexMask;
        const EffectIndexEntry& entry = g_EffectIndex[next];
        if (entry.entity == nullptr)
            break;
        const uint32_t home = EffectIndexHome(entry.entity);
        // The entry may fill the hole when the hole lies on its way from its
        // home entry to where it sits now.
        if (((next - home) & kEffectIndexMask) >= ((next - hole) & kEffectIndexMask)) {
            g_EffectIndex[hole] = entry;
            hole = next;
        }
    }
    g_EffectIndex[hole] = EffectIndexEntry{};
}

void Add(int holder, const edict_t* ent) {
    EffectIndexEntry& entry = g_EffectIndex[Locate(ent)];
    if (entry.entity == nullptr) {
        entry.entity = ent;
        entry.holders = 1;
        entry.first = static_cast<uint16_t>(holder);
        return;
    }
    ++entry.holders;
    if (holder < entry.first)
        entry.first = static_cast<uint16_t>(holder);
}

// `holder` still holds `ent` while this runs; it is left out of the search for
// the next first holder.
void Remove(int holder, const edict_t* ent) {
    const uint32_t i = Locate(ent);
    EffectIndexEntry& entry = g_EffectIndex[i];
    if (entry.entity == nullptr)
        return;
    if (--entry.holders == 0) {
        Erase(i);
        return;
    }
    if (entry.first != holder)
        return;
    // Only with two handlers on one pointer, which takes a stale pointer.
    for (int h = holder + 1; h < kHolderCount; ++h) {
        if (EffectHolderEntity(h) == ent) {
            entry.first = static_cast<uint16_t>(h);
            return;
        }
    }
}

}  // namespace

void NoteEffectEntityChange(const void* field, const edict_t* from, const edict_t* to) {
    const int holder = HolderOfField(field);
    if (holder < 0)
        return;
    if (from != nullptr)
        Remove(holder, from);
    if (to != nullptr)
        Add(holder, to);
}
