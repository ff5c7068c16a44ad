#include "config/player_memory.h"

#include <cstdlib>
#include <cstring>

#include "config/ini_store.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kNoEntry = -1;
constexpr uint32_t kBucketMask = kPlayerMemoryCapacity - 1;
static_assert((kPlayerMemoryCapacity & kBucketMask) == 0, "the capacity is a power of two");

// Shared by bots ("BOT"), LAN and HLTV clients and by players the engine
// has not validated yet. Real engines write them in capitals only.
constexpr const char* kSharedIds[] = {
    "STEAM_ID_LAN", "STEAM_ID_PENDING", "VALVE_ID_LAN", "VALVE_ID_PENDING", "HLTV", "BOT",
};

}  // namespace

struct RememberedPlayer {
    char authId[kAuthIdSize];
    RememberedChoice choice;
    int32_t bucketNext;
    int32_t older;
    int32_t newer;
};

PlayerMemory g_PlayerMemory = {nullptr, nullptr, kNoEntry, kNoEntry, 0, 0, false};

namespace {

uint32_t BucketOf(const char* authId) {
    return IniHash(authId) & kBucketMask;
}

// One block for both arrays; calloc leaves untouched pages unmapped, so a
// server that remembers a few hundred players pays for a few hundred.
bool Allocate() {
    PlayerMemory& m = g_PlayerMemory;
    if (m.entries)
        return true;
    const size_t entryBytes = sizeof(RememberedPlayer) * kPlayerMemoryCapacity;
    void* block = calloc(1, entryBytes + sizeof(int32_t) * kPlayerMemoryCapacity);
    if (!block)
        return false;
    m.entries = static_cast<RememberedPlayer*>(block);
    m.buckets = reinterpret_cast<int32_t*>(static_cast<char*>(block) + entryBytes);
    for (uint32_t i = 0; i < kPlayerMemoryCapacity; ++i)
        m.buckets[i] = kNoEntry;
    m.oldest = m.newest = kNoEntry;
    m.firstFree = 0;
    m.count = 0;
    return true;
}

int32_t Find(const char* authId, uint32_t bucket) {
    const PlayerMemory& m = g_PlayerMemory;
    if (!m.entries)
        return kNoEntry;
    for (int32_t e = m.buckets[bucket]; e != kNoEntry; e = m.entries[e].bucketNext)
        if (strcmp(m.entries[e].authId, authId) == 0)
            return e;
    return kNoEntry;
}

void Unlist(int32_t e) {
    PlayerMemory& m = g_PlayerMemory;
    RememberedPlayer& p = m.entries[e];
    if (p.older != kNoEntry)
        m.entries[p.older].newer = p.newer;
    else
        m.oldest = p.newer;
    if (p.newer != kNoEntry)
        m.entries[p.newer].older = p.older;
    else
        m.newest = p.older;
}

void ListAsNewest(int32_t e) {
    PlayerMemory& m = g_PlayerMemory;
    RememberedPlayer& p = m.entries[e];
    p.older = m.newest;
    p.newer = kNoEntry;
    if (m.newest != kNoEntry)
        m.entries[m.newest].newer = e;
    else
        m.oldest = e;
    m.newest = e;
}

void Unchain(int32_t e) {
    PlayerMemory& m = g_PlayerMemory;
    int32_t* link = &m.buckets[BucketOf(m.entries[e].authId)];
    while (*link != e)
        link = &m.entries[*link].bucketNext;
    *link = m.entries[e].bucketNext;
}

// A full table gives up the entry seen longest ago; otherwise the next one
// never used.
int32_t TakeEntry() {
    PlayerMemory& m = g_PlayerMemory;
    if (m.count < kPlayerMemoryCapacity) {
        ++m.count;
        return m.firstFree++;
    }
    const int32_t e = m.oldest;
    Unlist(e);
    Unchain(e);
    return e;
}

}  // namespace

bool IsRememberableAuthId(const char* authId) {
    if (!authId || authId[0] == '\0' || authId[0] == '#')
        return false;
    uint32_t length = 0;
    for (const char* c = authId; *c; ++c, ++length)
        if (length + 1 >= kAuthIdSize || *c <= ' ' || *c > '~')
            return false;
    for (const char* shared : kSharedIds)
        if (strcmp(authId, shared) == 0)
            return false;
    return true;
}

bool RecallChoice(const char* authId, RememberedChoice* choice) {
    if (!IsRememberableAuthId(authId))
        return false;
    const int32_t e = Find(authId, BucketOf(authId));
    if (e == kNoEntry)
        return false;
    *choice = g_PlayerMemory.entries[e].choice;
    return true;
}

bool ReservePlayerMemory() {
    return Allocate();
}

bool IsRemembered(const char* authId) {
    RememberedChoice ignored;
    return RecallChoice(authId, &ignored);
}

bool RememberChoice(const char* authId, const RememberedChoice& choice) {
    if (!IsRememberableAuthId(authId))
        return true;
    if (!Allocate())
        return false;
    PlayerMemory& m = g_PlayerMemory;
    const uint32_t bucket = BucketOf(authId);
    int32_t e = Find(authId, bucket);
    if (e != kNoEntry) {
        Unlist(e);
        if (m.entries[e].choice != choice)
            m.changed = true;
    } else {
        e = TakeEntry();
        CopyBounded(m.entries[e].authId, authId);
        m.entries[e].bucketNext = m.buckets[bucket];
        m.buckets[bucket] = e;
        m.changed = true;
    }
    m.entries[e].choice = choice;
    ListAsNewest(e);
    return true;
}

void ForgetAllChoices() {
    PlayerMemory& m = g_PlayerMemory;
    if (!m.entries)
        return;
    if (m.count > 0)
        m.changed = true;
    for (int32_t e = m.oldest; e != kNoEntry; e = m.entries[e].newer)
        m.buckets[BucketOf(m.entries[e].authId)] = kNoEntry;
    m.oldest = m.newest = kNoEntry;
    m.firstFree = 0;
    m.count = 0;
}

void ReleasePlayerMemory() {
    free(g_PlayerMemory.entries);
    g_PlayerMemory = {nullptr, nullptr, kNoEntry, kNoEntry, 0, 0, false};
}

void EachRememberedChoice(void (*visit)(void* context, const char* authId, const RememberedChoice& choice),
                          void* context) {
    const PlayerMemory& m = g_PlayerMemory;
    if (!m.entries)
        return;
    for (int32_t e = m.oldest; e != kNoEntry; e = m.entries[e].newer)
        visit(context, m.entries[e].authId, m.entries[e].choice);
}
