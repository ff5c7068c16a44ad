// The engine's entity array: the world at 0, players 1 to maxClients, then
// everything else. Freed slots are reused, but not at once (see Alloc);
// every free bumps the edict's serial number, so a test can tell a reused
// edict from the one it knew.
#pragma once

#include <memory>

#include "sdk/sdk.h"

namespace host {

// Room for the largest limit a test may ask for (set_limit).
constexpr int kMaxEdicts = 2048;

// The engine's own limit for a server of this many slots when no
// -num_edicts is given (COM_EntsForPlayerSlots): 1365 for 32 slots.
constexpr int DefaultEdictLimit(int maxClients) { return 900 + 15 * (maxClients - 1); }

// ED_Alloc takes a freed edict at once when it was freed in the first two
// seconds of the map (the spawn functions' removals), otherwise only once it
// has been free longer than the reuse delay.
constexpr float kEarlyFreeTime = 2.0f;
constexpr float kDefaultReuseDelay = 0.5f;

class EdictTable {
public:
    explicit EdictTable(int maxClients);

    edict_t* base() { return edicts_.get(); }
    edict_t* At(int index);
    const edict_t* At(int index) const;
    // Index of an edict of this table, -1 for anything else.
    int IndexOf(const edict_t* edict) const;
    bool InUse(int index) const;
    int maxClients() const { return maxClients_; }
    // One past the highest index ever used on this map (the engine's
    // num_edicts).
    int count() const { return count_; }

    // The map's edict limit (the engine's max_edicts, gpGlobals->maxEntities):
    // DefaultEdictLimit unless set, as -num_edicts does; at most kMaxEdicts.
    int limit() const { return limit_; }
    void set_limit(int edicts);

    // A fresh entity above the player range, cleared, with its entvars
    // pointing back at it: the lowest free edict that may be reused now, else
    // a new one past count(). Null when the limit is reached (the engine's
    // fatal "ED_Alloc: no free edicts"; the caller records it).
    edict_t* Alloc(float now);
    // Takes a specific edict into use (the world, a player slot).
    edict_t* Claim(int index);
    // Marks the edict free, clears its fields, bumps its serial number.
    void Free(edict_t* edict, float now);
    // How long a freed edict waits before Alloc takes it again, after the
    // first two seconds of a map; kDefaultReuseDelay as on a real engine. 0
    // reuses at once, which is the harsher test of stale pointers.
    void set_reuse_delay(float seconds) { reuseDelay_ = seconds; }
    // Edicts Alloc cannot hand out at this time: those in use and those freed
    // too recently to be reused.
    int HeldCount(float now) const;

    // Frees every entity flagged FL_KILLME; returns how many.
    int FreeKilled(float now);
    // Frees everything but the players (map change).
    void FreeAllButPlayers(float now);

private:
    void Clear(edict_t* edict, int index);
    bool Reusable(const edict_t* edict, float now) const;

    // On the heap: a server is often a local variable of a test.
    std::unique_ptr<edict_t[]> edicts_;
    int maxClients_;
    int count_;
    int limit_;
    float reuseDelay_ = kDefaultReuseDelay;
};

}  // namespace host
