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

// The INI's comments start with this (at the start of a line or after a blank).
constexpr const char* kIniCommentMarker = ";";

// Resets the table and loads it from the game directory's INI file.
void LoadWeaponProfiles();

// What a load made of one key it looked up in its section. The INI check of
// emberline-sim listens to a load; the plug-in's own loads have no listener.
enum class IniKeyUse {
    kMissing,      // not in the section, or a colour without this part: `value` is the fallback
    kUsed,         // read: `value` is what the profile holds
    kCutToZero,    // a number between 0 and 1, read as 0 (fractions are cut off)
    kNotPositive,  // not a number greater than 0: `value` is the fallback
    kNotFlag,      // not 0, 1, true or false: `value` (0) holds
};
struct IniKeyListener {
    // `part` is -1 for a whole value, 0 to 2 for a colour's red, green and
    // blue; a colour that is present is told part by part only.
    void (*heard)(void* context, const char* key, int part, IniKeyUse use, int32_t value);
    void* context;
};

// The section that the game folder `gameDir` reads.
const char* WeaponSectionFor(const char* gameDir);

// Reads the store's current section into `profiles` as every load does,
// telling `listener` (null: nobody) of each key it looks up. Returns the
// section's AmmoIdIsFlag.
bool ReadWeaponSection(IniStore* store, WeaponProfile (&profiles)[kWeaponProfileCount],
                       const IniKeyListener* listener);

// Reads `key` of the store's current section as a number. Only a value
// greater than 0 counts; it is truncated toward zero (0.5 gives 0) and
// saturated at INT32_MAX. A missing key, a value that is no number, 0 and
// negative values give `fallback`.
int32_t ReadPositiveInt(IniStore* store, const char* key, int32_t fallback,
                        const IniKeyListener* listener = nullptr);

// Handlers of the server commands "emberline_show_ini" and
// "emberline_reload_ini".
void ShowIniCommand();
void ReloadIniCommand();
