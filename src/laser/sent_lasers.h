// What each client last received of each laser entity, so that a move the
// client could not see is not sent: the engine sends an entity's changed
// fields only, and a laser that moves a little every frame would otherwise
// cost every client bytes for every laser in every update. One record per
// viewer slot and laser (its owner's slot and kind), never per entity
// number: the table is fixed, allocated with the library, and the packing
// only reads and writes records.
#pragma once

#include <cstdint>

#include "laser/player_slot.h"
#include "platform/platform.h"
#include "sdk/sdk.h"

struct SentLaser {
    // The position as the viewer received it: the dot's origin; the beam's
    // two ends (its origin and, in `angles`, the far end) and its box.
    Vector origin;
    Vector angles;
    Vector mins;
    Vector maxs;
    float time = 0.0f;   // the server time of its last pack to this viewer
    int32_t number = 0;  // the entity's number and serial number then: a
    int32_t serial = 0;  // re-created or reused entity is another laser
    bool sent = false;   // false: not sent at its last pack, or never packed
};
// Sixteen words: a record is found with one shift.
static_assert(sizeof(SentLaser) == 64, "a sent laser's record is sixteen words");

// Two lasers (beam, dot) for each of the 32 player slots that can own one.
constexpr int kLaserKinds = 2 * kMaxClients;
extern EMB_INTERNAL SentLaser g_SentLasers[kSlotCount][kLaserKinds];

// A viewer not packed for this long may hold anything: its next pack is
// exact. The slowest update rate a server lets a client have (10 a second)
// packs him every 0.1 s.
constexpr float kSentLaserLifetime = 0.5f;

// The engine sends a laser's points (the dot's origin, the beam's origin and
// far end) as whole eighths of a unit: each coordinate times 8, cut toward
// zero. A coordinate that changed by less than that still costs its bits
// when it changed at all, and arrives as the value the viewer has. Within
// this range the product is a whole number a 32-bit int holds exactly.
constexpr float kSentUnitsPerWorldUnit = 8.0f;
constexpr float kSentCoordinateRange = 65536.0f;

// Each coordinate of `now` that reaches the viewer as the same eighth as
// `held`, the value he was last sent, takes that value again, so that the
// engine, which compares with what it sent, leaves it out.
inline void KeepWhatArrivesUnchanged(const Vector& held, Vector* now) {
    for (int i = 0; i < 3; ++i) {
        const float h = held[i];
        const float n = (*now)[i];
        if (__builtin_fabsf(h) < kSentCoordinateRange && __builtin_fabsf(n) < kSentCoordinateRange &&
            static_cast<int32_t>(h * kSentUnitsPerWorldUnit) == static_cast<int32_t>(n * kSentUnitsPerWorldUnit))
            (*now)[i] = h;
    }
}

// The record of `owner`'s beam or dot for viewer slot `viewer`; null for a
// laser of slot 0, which never owns one.
inline SentLaser* SentLaserFor(int32_t viewer, int32_t owner, bool isDot) {
    if (__builtin_expect(owner < 1, 0))
        return nullptr;
    return &g_SentLasers[viewer][2 * (owner - 1) + (isDot ? 1 : 0)];
}

// Everything forgotten (map start, the threshold changed), or one viewer's
// records (a client takes the slot, or leaves it).
void ForgetSentLasers();
void ForgetSentLasersOf(int32_t viewer);
