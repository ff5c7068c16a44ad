// What the server remembers of its players by auth ID while it runs: whether
// each may show a laser and whether he sees lasers. A fixed-capacity table,
// allocated on first use and released at unload; at capacity the player seen
// longest ago makes room. No engine call, no file: the players file
// (player_file.h) reads and writes it, the slots (laser/) fill and ask it at
// joins, leaves and map ends, never in a per-frame path.
#pragma once

#include <cstdint>

// At most this many auth IDs; past that the one seen longest ago is dropped.
constexpr uint32_t kPlayerMemoryCapacity = 65536;
// An auth ID of up to 63 characters.
constexpr uint32_t kAuthIdSize = 64;

struct RememberedChoice {
    bool laserAllowed;
    bool showLasers;

    bool operator==(const RememberedChoice& other) const {
        return laserAllowed == other.laserAllowed && showLasers == other.showLasers;
    }
    bool operator!=(const RememberedChoice& other) const { return !(*this == other); }
};

struct RememberedPlayer;

// The table: entries in one block, chained by hash, and listed from the one
// seen longest ago (oldest) to the one seen last (newest). Entry numbers are
// indices into the block; kNoEntry ends a list.
struct PlayerMemory {
    RememberedPlayer* entries;  // kPlayerMemoryCapacity of them, or null
    int32_t* buckets;           // kPlayerMemoryCapacity chain heads
    int32_t oldest;
    int32_t newest;
    int32_t firstFree;          // entries never used yet start here
    int32_t released;           // entries given up by ForgetUnmarked, chained by bucketNext
    uint32_t count;
    uint32_t mark;              // the mark of the read under way
    bool changed;               // an ID new, changed or dropped since the last save
};

extern PlayerMemory g_PlayerMemory;

// IDs that name one player: not empty, at most 63 printable characters
// without blanks, not starting with '#' (the file's comment mark), and none
// of the engine's IDs for bots, LAN and HLTV clients and players not yet
// validated, which many players share.
bool IsRememberableAuthId(const char* authId);

// The choice remembered for an ID; false (choice untouched) when none is.
bool RecallChoice(const char* authId, RememberedChoice* choice);

// Remembers the choice for an ID and makes it the newest. A new ID, or a
// choice other than the one remembered, marks the table changed. An ID that
// is not rememberable is ignored. False only when the table cannot be
// allocated.
bool RememberChoice(const char* authId, const RememberedChoice& choice);

// Allocates the table now (RememberChoice does on first use). False when
// there is no memory for it.
bool ReservePlayerMemory();

// Whether the ID is remembered.
bool IsRemembered(const char* authId);

// Forgets every ID (the block stays allocated) and marks the table changed
// when it held any.
void ForgetAllChoices();

// Reading a file into the table marks the IDs it names, so that an ID named
// twice is found, and what the file no longer names can go.
// StartMarking begins a read. RememberMarked is RememberChoice for a line of
// the file: it marks the ID, and leaves alone a choice made since the last
// save (the newer one), and the table's changed flag. IsMarked tells whether
// this read has named the ID already. ForgetUnmarked forgets every ID this
// read did not name, except those with a choice not yet saved.
void StartMarking();
bool RememberMarked(const char* authId, const RememberedChoice& choice);
bool IsMarked(const char* authId);
void ForgetUnmarked();

// Whether some choice was made since the last save.
bool AnyUnsavedChoice();

// After a save: every choice counts as saved and the table as unchanged.
void MarkPlayerMemorySaved();

// Frees the block at unload; the table is then empty and unchanged.
void ReleasePlayerMemory();

// Calls visit for every remembered ID, oldest first.
void EachRememberedChoice(void (*visit)(void* context, const char* authId, const RememberedChoice& choice),
                          void* context);

inline bool PlayerMemoryChanged() {
    return g_PlayerMemory.changed;
}
inline uint32_t RememberedCount() {
    return g_PlayerMemory.count;
}
