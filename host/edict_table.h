// The engine's entity array: the world at 0, players 1 to maxClients, then
// everything else. Freed slots are reused; every free bumps the edict's
// serial number, so a test can tell a reused edict from the one it knew.
#pragma once

#include <memory>

#include "sdk/sdk.h"

namespace host {

constexpr int kMaxEdicts = 1536;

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

    // A fresh entity above the player range, cleared, with its entvars
    // pointing back at it. Null when the table is full.
    edict_t* Alloc(float now);
    // Takes a specific edict into use (the world, a player slot).
    edict_t* Claim(int index);
    // Marks the edict free, clears its fields, bumps its serial number.
    void Free(edict_t* edict, float now);
    // A freed edict is reused only once it has been free this long; 0 reuses
    // at once, which is the harsher test of stale pointers.
    void set_reuse_delay(float seconds) { reuseDelay_ = seconds; }

    // Frees every entity flagged FL_KILLME; returns how many.
    int FreeKilled(float now);
    // Frees everything but the players (map change).
    void FreeAllButPlayers(float now);

private:
    void Clear(edict_t* edict, int index);

    // On the heap: a server is often a local variable of a test.
    std::unique_ptr<edict_t[]> edicts_;
    int maxClients_;
    int count_;
    float reuseDelay_ = 0.0f;
};

}  // namespace host
