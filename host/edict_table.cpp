/*
 * Manages a fixed array of edicts through a free flag, a free time and a serial number. Alloc
 * hands out edicts above the player range, Claim takes a given index, and Free returns either
 * kind. The array is never reallocated, so edict pointers stay valid for the table's life, and the
 * serial number tells one use of an edict from the next.
 */
#include "edict_table.h"

#include <cstring>

namespace host {

EdictTable::EdictTable(int maxClients)
    : edicts_(new edict_t[kMaxEdicts]),
      maxClients_(maxClients),
      count_(maxClients + 1),
      limit_(DefaultEdictLimit(maxClients)) {
    std::memset(static_cast<void*>(edicts_.get()), 0, sizeof(edict_t) * kMaxEdicts);
    for (int i = 0; i < kMaxEdicts; ++i) {
        edicts_[i].free = 1;
        edicts_[i].v.pContainingEntity = &edicts_[i];
    }
}

edict_t* EdictTable::At(int index) {
    return index >= 0 && index < kMaxEdicts ? &edicts_[index] : nullptr;
}

const edict_t* EdictTable::At(int index) const {
    return index >= 0 && index < kMaxEdicts ? &edicts_[index] : nullptr;
}

int EdictTable::IndexOf(const edict_t* edict) const {
    const edict_t* first = edicts_.get();
    if (edict < first || edict >= first + kMaxEdicts)
        return -1;
    return static_cast<int>(edict - first);
}

bool EdictTable::InUse(int index) const {
    return index >= 0 && index < kMaxEdicts && !edicts_[index].free;
}

void EdictTable::Clear(edict_t* edict, int index) {
    (void)index;
    // Only the entvars and the private data pointer are reset. The serial number must survive, or
    // a reused edict would look like its predecessor.
    std::memset(static_cast<void*>(&edict->v), 0, sizeof(edict->v));
    edict->v.pContainingEntity = edict;
    edict->pvPrivateData = nullptr;
}

void EdictTable::set_limit(int edicts) {
    // With 32 clients the limit is held between 33, the world and the players, and 2048.
    limit_ = edicts < maxClients_ + 1 ? maxClients_ + 1 : edicts > kMaxEdicts ? kMaxEdicts : edicts;
}

bool EdictTable::Reusable(const edict_t* e, float now) const {
    if (!e->free)
        return false;
    // With the default delay, an edict freed at 1.5 is reusable at once; one freed at 10.0 is
    // still held at 10.5 and reusable just after.
    if (e->freetime < kEarlyFreeTime)
        return true;
    return reuseDelay_ <= 0.0f || now - e->freetime > reuseDelay_;
}

edict_t* EdictTable::Alloc(float now) {
    for (int i = maxClients_ + 1; i < count_; ++i) {
        edict_t* e = &edicts_[i];
        if (Reusable(e, now)) {
            Clear(e, i);
            e->free = 0;
            return e;
        }
    }
    // The limit stops only growth: a reusable edict below count_ is still handed out when the
    // limit is reached.
    if (count_ >= limit_)
        return nullptr;
    edict_t* e = &edicts_[count_++];
    Clear(e, count_ - 1);
    e->free = 0;
    return e;
}

edict_t* EdictTable::Claim(int index) {
    edict_t* e = At(index);
    if (!e)
        return nullptr;
    Clear(e, index);
    e->free = 0;
    if (index >= count_)
        count_ = index + 1;
    return e;
}

void EdictTable::Free(edict_t* edict, float now) {
    int index = IndexOf(edict);
    // Freeing twice does nothing, so the serial number rises once per use. The index is tested
    // first because a foreign pointer must not be read.
    if (index < 0 || edict->free)
        return;
    Clear(edict, index);
    edict->free = 1;
    edict->freetime = now;
    ++edict->serialnumber;
}

int EdictTable::HeldCount(float now) const {
    int held = 0;
    // A free player slot is not counted, since Alloc never hands one out anyway.
    for (int i = 0; i < count_; ++i)
        if (!edicts_[i].free || (i > maxClients_ && !Reusable(&edicts_[i], now)))
            ++held;
    return held;
}

int EdictTable::FreeKilled(float now) {
    int freed = 0;
    for (int i = 1; i < count_; ++i) {
        edict_t* e = &edicts_[i];
        if (!e->free && (e->v.flags & FL_KILLME)) {
            Free(e, now);
            ++freed;
        }
    }
    return freed;
}

void EdictTable::FreeAllButPlayers(float now) {
    for (int i = maxClients_ + 1; i < count_; ++i)
        Free(&edicts_[i], now);
    Free(&edicts_[0], now);
    // The next map starts with a fresh array: its edicts are free from time
    // 0, so they are taken at once.
    for (int i = maxClients_ + 1; i < count_; ++i)
        edicts_[i].freetime = 0.0f;
    // Lowered last, because both loops above need the old count to reach every edict that was
    // used.
    count_ = maxClients_ + 1;
}

}  // namespace host
