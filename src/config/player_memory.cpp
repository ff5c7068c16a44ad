/*
 * Remembers a choice per auth ID in a hash table of fixed size whose entries also form a list from
 * oldest to newest. Lookups follow the chain of one bucket, and remembering a player moves the
 * entry to the newest end, so a full table gives up the oldest. A file read is a marking pass:
 * StartMarking, RememberMarked for each good line, then ForgetUnmarked if the file is to replace
 * what was saved. Entries flagged unsaved survive that pass, and the table's changed flag tells
 * whether a write is due.
 */
#include "config/player_memory.h"

#include <cstdlib>
#include <cstring>

#include "config/ini_store.h"
#include "platform/platform.h"

namespace {

constexpr int32_t kNoEntry = -1;
// Masking equals a remainder only for a power of two: with 8 buckets the mask would be 7, and hash
// 29 would land in bucket 5.
constexpr uint32_t kBucketMask = kPlayerMemoryCapacity - 1;
static_assert((kPlayerMemoryCapacity & kBucketMask) == 0, "the capacity is a power of two");

// Shared by bots ("BOT"), LAN and HLTV clients and by players the engine
// has not validated yet. Real engines write them in capitals only.
constexpr const char* kSharedIds[] = {
    "STEAM_ID_LAN", "STEAM_ID_PENDING", "VALVE_ID_LAN", "VALVE_ID_PENDING", "HLTV", "BOT",
};

}  // namespace

// Links are entry numbers, with kNoEntry as the end. An entry in use is in one bucket chain and in
// the age list; a released one is only in the released list, through bucketNext.
struct RememberedPlayer {
    char authId[kAuthIdSize];
    RememberedChoice choice;
    bool unsaved;  // new or changed since the table was last saved
    uint32_t mark;
    int32_t bucketNext;  // or the next released entry
    int32_t older;
    int32_t newer;
};

PlayerMemory g_PlayerMemory = {nullptr, nullptr, kNoEntry, kNoEntry, 0, kNoEntry, 0, 0, false};

namespace {

uint32_t BucketOf(const char* authId) {
    return IniHash(authId) & kBucketMask;
}

// No entry in use: the list empty, none released, every entry unused from the first.
void EmptyEntries(PlayerMemory& m) {
    m.oldest = m.newest = kNoEntry;
    m.firstFree = 0;
    m.released = kNoEntry;
    m.count = 0;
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
    // entries points at the start of the block, so freeing it frees the buckets as well.
    m.entries = static_cast<RememberedPlayer*>(block);
    m.buckets = reinterpret_cast<int32_t*>(static_cast<char*>(block) + entryBytes);
    // The zeroes from calloc will not do here, as 0 is a valid entry number.
    for (uint32_t i = 0; i < kPlayerMemoryCapacity; ++i)
        m.buckets[i] = kNoEntry;
    EmptyEntries(m);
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

// The entry's own links are left stale; ListAsNewest sets them again if it is reused.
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

// Walks a pointer to the link itself, so the first entry of a bucket needs no special case. The
// entry must be in its chain and still hold its ID, or the walk would not find it.
void Unchain(int32_t e) {
    PlayerMemory& m = g_PlayerMemory;
    int32_t* link = &m.buckets[BucketOf(m.entries[e].authId)];
    while (*link != e)
        link = &m.entries[*link].bucketNext;
    *link = m.entries[e].bucketNext;
}

// A released entry, else the next one never used; a full table gives up the
// entry seen longest ago.
int32_t TakeEntry() {
    PlayerMemory& m = g_PlayerMemory;
    if (m.released != kNoEntry) {
        const int32_t e = m.released;
        m.released = m.entries[e].bucketNext;
        ++m.count;
        return e;
    }
    if (m.firstFree < static_cast<int32_t>(kPlayerMemoryCapacity)) {
        ++m.count;
        return m.firstFree++;
    }
    // One player leaves and one enters, so count stays the same. The oldest goes even if its
    // choice is unsaved.
    const int32_t e = m.oldest;
    Unlist(e);
    Unchain(e);
    return e;
}

// Remembers the choice; the entry's number, or kNoEntry when the ID is not
// rememberable or there is no table. A choice from the file does not
// overwrite one made since the last save, which is newer.
int32_t Remember(const char* authId, const RememberedChoice& choice, bool fromFile) {
    // The ID is checked first, so a shared ID does not cause the table to be allocated.
    if (!IsRememberableAuthId(authId) || !Allocate())
        return kNoEntry;
    PlayerMemory& m = g_PlayerMemory;
    const uint32_t bucket = BucketOf(authId);
    int32_t e = Find(authId, bucket);
    if (e != kNoEntry) {
        // Taken out here and listed again below, so a player seen again becomes the newest even
        // with the same choice. The new order alone does not mark the table as changed.
        Unlist(e);
        RememberedPlayer& p = m.entries[e];
        // If the table holds an unsaved "off" and the file says "on", "off" stays. The same "on"
        // from RememberChoice replaces it and sets both flags.
        if (p.choice != choice && !(fromFile && p.unsaved)) {
            p.choice = choice;
            if (!fromFile)
                p.unsaved = m.changed = true;
        }
    } else {
        e = TakeEntry();
        RememberedPlayer& p = m.entries[e];
        CopyBounded(p.authId, authId);
        p.choice = choice;
        p.unsaved = !fromFile;
        // StartMarking skips 0, so once a read has started an entry with mark 0 counts as
        // unmarked.
        p.mark = 0;
        p.bucketNext = m.buckets[bucket];
        m.buckets[bucket] = e;
        if (!fromFile)
            m.changed = true;
    }
    ListAsNewest(e);
    return e;
}

}  // namespace

// Accepts only IDs that survive a trip through the file: a blank would split the word and a
// leading '#' would make the line a comment. The longest has kAuthIdSize - 1 characters, which
// leaves room for the NUL.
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

// On false, *choice is left untouched. Looking up does not change the player's place in the age
// order.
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

// False means only that there was no memory for the table; an ID that is not to be remembered
// counts as success.
bool RememberChoice(const char* authId, const RememberedChoice& choice) {
    return Remember(authId, choice, false) != kNoEntry || !IsRememberableAuthId(authId);
}

// A new number unmarks all entries at once, without a walk through them.
void StartMarking() {
    PlayerMemory& m = g_PlayerMemory;
    // Wrapping round to a mark still on some entry would take 2^32 reads.
    if (++m.mark == 0)
        ++m.mark;
}

bool RememberMarked(const char* authId, const RememberedChoice& choice) {
    const int32_t e = Remember(authId, choice, true);
    if (e == kNoEntry)
        return !IsRememberableAuthId(authId);
    g_PlayerMemory.entries[e].mark = g_PlayerMemory.mark;
    return true;
}

bool IsMarked(const char* authId) {
    if (!IsRememberableAuthId(authId))
        return false;
    const int32_t e = Find(authId, BucketOf(authId));
    return e != kNoEntry && g_PlayerMemory.entries[e].mark == g_PlayerMemory.mark;
}

void ForgetUnmarked() {
    PlayerMemory& m = g_PlayerMemory;
    if (!m.entries)
        return;
    for (int32_t e = m.oldest; e != kNoEntry;) {
        RememberedPlayer& p = m.entries[e];
        // Taken before the entry is released, so the walk does not depend on links of an entry no
        // longer listed.
        const int32_t newer = p.newer;
        if (p.mark != m.mark && !p.unsaved) {
            Unlist(e);
            Unchain(e);
            // Must follow Unchain, which still needs bucketNext to close the gap in the chain.
            p.bucketNext = m.released;
            m.released = e;
            --m.count;
        }
        e = newer;
    }
}

// Not the same as the changed flag, which can also be set by forgetting players, with no unsaved
// entry left.
bool AnyUnsavedChoice() {
    const PlayerMemory& m = g_PlayerMemory;
    if (m.entries)
        for (int32_t e = m.oldest; e != kNoEntry; e = m.entries[e].newer)
            if (m.entries[e].unsaved)
                return true;
    return false;
}

void MarkPlayerMemorySaved() {
    PlayerMemory& m = g_PlayerMemory;
    if (m.entries)
        for (int32_t e = m.oldest; e != kNoEntry; e = m.entries[e].newer)
            m.entries[e].unsaved = false;
    m.changed = false;
}

void ForgetAllChoices() {
    PlayerMemory& m = g_PlayerMemory;
    if (!m.entries)
        return;
    if (m.count > 0)
        m.changed = true;
    // Only buckets of listed entries can be in use, so clearing these empties the table. This has
    // to happen before EmptyEntries drops the list.
    for (int32_t e = m.oldest; e != kNoEntry; e = m.entries[e].newer)
        m.buckets[BucketOf(m.entries[e].authId)] = kNoEntry;
    EmptyEntries(m);
}

// Unsaved choices are lost, so a save has to come first. The table can be used again afterwards,
// as the next Remember allocates a new one.
void ReleasePlayerMemory() {
    free(g_PlayerMemory.entries);
    g_PlayerMemory = {nullptr, nullptr, kNoEntry, kNoEntry, 0, kNoEntry, 0, 0, false};
}

// Visits the oldest first. The link to the next entry is read after the visit, so visit must not
// add, move or forget players.
void EachRememberedChoice(void (*visit)(void* context, const char* authId, const RememberedChoice& choice),
                          void* context) {
    const PlayerMemory& m = g_PlayerMemory;
    if (!m.entries)
        return;
    for (int32_t e = m.oldest; e != kNoEntry; e = m.entries[e].newer)
        visit(context, m.entries[e].authId, m.entries[e].choice);
}
