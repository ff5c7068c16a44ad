// Per-weapon laser settings, loaded from emberline_mm.ini at every map start
// and by the reload command.
#pragma once

#include <cstdint>

struct IniStore;

struct WeaponProfile {
    bool enabled;
    int32_t red;
    int32_t green;
    int32_t blue;
    int32_t offsetRight;
    int32_t offsetUp;
    int32_t offsetForward;
    int32_t width;
    int32_t attachment;
};

constexpr int kMaxWeaponId = 31;
constexpr int kWeaponProfileCount = kMaxWeaponId + 1;

extern WeaponProfile g_WeaponProfiles[kWeaponProfileCount];

// When set, CurWeapon carries the weapon id as a single bit flag.
extern bool g_AmmoIdIsFlag;

// Resets the table and loads it from the game directory's INI file.
void LoadWeaponProfiles();

// Reads `key` of the store's current section as a number. Only a value
// greater than 0 counts; it is truncated toward zero (0.5 gives 0) and
// saturated at INT32_MAX. A missing key, a value that is no number, 0 and
// negative values give `fallback`.
int32_t ReadPositiveInt(IniStore* store, const char* key, int32_t fallback);

// Handlers of the server commands "emberline_show_ini" and
// "emberline_reload_ini".
void ShowIniCommand();
void ReloadIniCommand();
