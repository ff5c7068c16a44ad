// Which player slot holds a laser entity, found without visiting the slots.
// The visibility filter asks for every entity packed for every client, every
// frame, so the answer must cost the same whether the entity is a laser or
// not, and whatever the number of slots: a small open-addressed table from
// entity pointer to the handlers that hold it. The handlers' own entity
// pointer (EffectEntityRef) reports every change of its value here, so the
// table always describes exactly what the slots hold.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "sdk/sdk.h"

// A handler is numbered by its place in the order the slots are searched:
// slot * 2 for the slot's beam, slot * 2 + 1 for its dot.
inline int EffectHolderSlot(int holder) { return holder >> 1; }
inline bool EffectHolderIsDot(int holder) { return (holder & 1) != 0; }

// Called by EffectEntityRef before a handler's pointer changes from `from` to
// `to`. Pointers that are no beam or dot of g_Players are not indexed. (What a
// handler holds now is EffectHolderEntity, in player_slot.h.)
void NoteEffectEntityChange(const void* field, const edict_t* from, const edict_t* to);

// --- the table, inline for the per-entity path ---

struct EffectIndexEntry {
    const edict_t* entity;  // null: free
    uint16_t holders;       // how many handlers hold it (more than one only
                            // when a stale pointer meets a reused edict)
    uint16_t first;         // the first of them in search order
};

// 66 handlers at most in 256 entries: a lookup of an entity that no handler
// holds ends on a free entry after 1.2 probes on average, and the table can
// never fill up, which ends every probe sequence.
constexpr int kEffectIndexBits = 8;
constexpr uint32_t kEffectIndexSize = 1u << kEffectIndexBits;
constexpr uint32_t kEffectIndexMask = kEffectIndexSize - 1;

extern EMB_INTERNAL EffectIndexEntry g_EffectIndex[kEffectIndexSize];

// Fibonacci hashing: edicts lie in an array with a stride that is no power of
// two, and the multiplication spreads such a sequence evenly over the table.
inline uint32_t EffectIndexHome(const edict_t* ent) {
    const uint32_t bits = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ent));
    return (bits * 0x9E3779B1u) >> (32 - kEffectIndexBits);
}

// The first handler in search order that the table lists as holding `ent`,
// or -1. `ent` must not be null (every empty handler holds null).
inline int FindEffectHolder(const edict_t* ent) {
    uint32_t i = EffectIndexHome(ent);
    for (;;) {
        const EffectIndexEntry& entry = g_EffectIndex[i];
        if (entry.entity == ent)
            return entry.first;
        if (entry.entity == nullptr)
            return -1;
        i = (i + 1) & kEffectIndexMask;
    }
}
