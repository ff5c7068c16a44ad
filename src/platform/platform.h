// What the plug-in holds of the engine and of Metamod, and the handful of
// helpers every subsystem uses on them. Written once while loading, through
// the Take functions below (GiveFnptrsToDll, Meta_Query, Meta_Attach), read
// everywhere after.
#pragma once

#include <cstdint>
#include <cstring>

#include "sdk/sdk.h"

// Data that only the library's own code reads. Declared hidden, position-
// independent code reaches it directly instead of through the global offset
// table, which the per-entity filter notices. (PE images have no visibility.)
#if defined(_WIN32)
#  define EMB_INTERNAL
#else
#  define EMB_INTERNAL __attribute__((visibility("hidden")))
#endif

// A call in tail position that must stay a call. gcc would make it a jump,
// loading every argument into registers first, and then the path that never
// gets there pays for saving those registers.
#if defined(__GNUC__) && !defined(__clang__)
#  define EMB_KEEP_CALLS __attribute__((optimize("no-optimize-sibling-calls")))
#else
#  define EMB_KEEP_CALLS
#endif

// Our own copy of the engine's table: every engine call goes through it.
extern EMB_INTERNAL enginefuncs_t g_engfuncs;
extern EMB_INTERNAL globalvars_t* gpGlobals;
extern EMB_INTERNAL mutil_funcs_t* gpMetaUtilFuncs;
extern EMB_INTERNAL meta_globals_t* gpMetaGlobals;
extern EMB_INTERNAL gamedll_funcs_t* gpGamedllFuncs;

// What Metamod knows the plug-in by: the address of the plug-in's info
// record, handed over with the utility table in Meta_Query. Every call of a
// utility function passes it first.
extern EMB_INTERNAL plid_t g_Plid;
#define PLID (g_Plid)

// The engine's table (copied: newer engines hand over a longer one, of which
// the first 157 slots are the ones we know) and its globals.
void TakeEngineFunctions(const enginefuncs_t* engineFunctions, globalvars_t* globals);
// Metamod's utility table and the identity to pass along with every call.
void TakeMetaUtilFuncs(mutil_funcs_t* utilFuncs, plid_t identity);
void TakeMetaGlobals(meta_globals_t* metaGlobals);
void TakeGamedllFuncs(gamedll_funcs_t* gamedllFuncs);

// A string_t is an offset from the engine's string base. Strings made from
// our own constants point into this library's memory.
// The arithmetic is done on addresses, with 32-bit wraparound as the engine
// does it: our strings may lie below the engine's string base.
inline string_t MAKE_STRING(const char* text) {
    return static_cast<string_t>(reinterpret_cast<uintptr_t>(text) -
                                 reinterpret_cast<uintptr_t>(gpGlobals->pStringBase));
}
inline const char* STRING(string_t offset) {
    return reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(gpGlobals->pStringBase) +
                                         static_cast<uintptr_t>(static_cast<uint32_t>(offset)));
}

// An entity counts as missing when the pointer is null or it is the world
// (the only entity at offset 0).
inline bool IsMissingEntity(const edict_t* entity) {
    return entity == nullptr || g_engfuncs.pfnEntOffsetOfPEntity(entity) == 0;
}

inline void SetMetaResult(META_RES result) {
    gpMetaGlobals->mres = result;
}

// The deathmatch gate: the plug-in acts only in multiplayer games.
inline bool IsMultiplayer() {
    // deathmatch != 0.0f without the floating-point compare: only +0 and -0
    // have no bit set beside the sign (a NaN is "not 0" either way).
    uint32_t bits;
    std::memcpy(&bits, &gpGlobals->deathmatch, sizeof(bits));
    return (bits << 1) != 0;
}

// Bounded copy into a fixed array; always terminated.
template <unsigned N>
inline void CopyBounded(char (&dst)[N], const char* src) {
    unsigned i = 0;
    if (src)
        for (; i + 1 < N && src[i]; ++i)
            dst[i] = src[i];
    dst[i] = '\0';
}

// ASCII comparisons ignoring case, independent of the C locale.
inline char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
inline bool EqualsIgnoringCase(const char* a, const char* b) {
    if (!a || !b)
        return false;
    for (; *a && *b; ++a, ++b)
        if (AsciiLower(*a) != AsciiLower(*b))
            return false;
    return *a == *b;
}
// True when the first n characters of text equal those of prefix.
inline bool PrefixEqualsIgnoringCase(const char* text, const char* prefix, unsigned n) {
    if (!text || !prefix)
        return false;
    for (unsigned i = 0; i < n; ++i) {
        if (AsciiLower(text[i]) != AsciiLower(prefix[i]))
            return false;
        if (text[i] == '\0')
            return true;
    }
    return true;
}
