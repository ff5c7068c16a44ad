#include "config/weapon_profiles.h"

#include <cstdio>

#include "config/ini_store.h"
#include "config/settings.h"
#include "platform/game_dir.h"
#include "platform/log.h"
#include "platform/platform.h"

WeaponProfile g_WeaponProfiles[kWeaponProfileCount];
bool g_AmmoIdIsFlag = false;

namespace {

constexpr unsigned kPathSize = 1024;
constexpr unsigned kSectionSize = 256;
constexpr unsigned kKeySize = 32;

// The shared section of Half-Life deathmatch and the mods that play by its
// weapon numbering.
constexpr const char* kStandardSection = "standard(valve,gearbox,etc)";
constexpr const char* kStandardGameDirs[] = {"valve", "ag", "oz", "phineas", "gearbox", "jumbot"};

// The paths are relative to the server's working directory, which is the
// folder above the game directory.
#ifdef _WIN32
constexpr const char* kAddonsFile = "\\addons\\emberline\\emberline_mm.ini";
constexpr const char* kGameDirFile = "\\emberline_mm.ini";
#else
constexpr const char* kAddonsFile = "/addons/emberline/emberline_mm.ini";
constexpr const char* kGameDirFile = "/emberline_mm.ini";
#endif

const WeaponProfile kResetProfile = {
    false,  // enabled
    0,      // red
    0,      // green
    0,      // blue
    0,      // offsetRight
    0,      // offsetUp
    14,     // offsetForward
    0,      // width
    -1,     // attachment
};

struct Color {
    int32_t component[3];
};

const char* GameDirOrEmpty() {
    return g_GameDir ? g_GameDir : "";
}

// Logs the attempt and opens the file; the line is finished by the caller's
// verdict ("Successed!" or "Failed!").
IniStore* OpenConfig(const char* fileName) {
    char path[kPathSize];
    snprintf(path, sizeof(path), "%s%s", GameDirOrEmpty(), fileName);
    ENGINE_CONSOLE("[%s] Loading emberline config from '%s' ... ", kLogTag, path);
    IniStore* store = IniOpen(path, "r", ";");
    if (store == nullptr)
        ENGINE_CONSOLE("Failed!\n");
    return store;
}

void ChooseSection(char (&section)[kSectionSize]) {
    for (const char* dir : kStandardGameDirs) {
        if (EqualsIgnoringCase(GameDirOrEmpty(), dir)) {
            CopyBounded(section, kStandardSection);
            return;
        }
    }
    CopyBounded(section, GameDirOrEmpty());
}

bool ReadAmmoIdIsFlag(IniStore* store) {
    int32_t value = 0;
    return IniSelectKey(store, "AmmoIdIsFlag") == 0 && IniGetBool(store, &value) == 0 && value != 0;
}

// Up to three elements separated by ':' or ','; each one that is greater
// than 0 replaces its component of `base`, the others keep it. List mode is
// on only here, so every other key is read as one whole value.
Color ReadColorList(IniStore* store, const char* key, const Color& base) {
    Color color = base;
    IniSetListSeparators(store, ":,");
    if (IniSelectKey(store, key) == 0) {
        for (uint32_t i = 0; i < 3; ++i) {
            if (IniListSelect(store, i) != 0)
                continue;
            int32_t value = 0;
            if (IniGetInt(store, &value) == 0 && value > 0)
                color.component[i] = value;
        }
    }
    IniSetListSeparators(store, "");
    return color;
}

struct SectionDefaults {
    int32_t attachment;
    int32_t offsetRight;
    int32_t offsetUp;
    int32_t offsetForward;
    int32_t flipFlag;
    int32_t width;
    Color color;
};

SectionDefaults ReadSectionDefaults(IniStore* store) {
    SectionDefaults defaults;
    defaults.attachment = ReadPositiveInt(store, "DefaultAttachment", -1);
    defaults.offsetRight = ReadPositiveInt(store, "DefaultOffsetRight", 0);
    defaults.offsetUp = ReadPositiveInt(store, "DefaultOffsetUp", 0);
    defaults.offsetForward = ReadPositiveInt(store, "DefaultOffsetForward", 14);
    defaults.flipFlag = ReadPositiveInt(store, "DefaultFlipFlag", 0);
    defaults.width = ReadPositiveInt(store, "DefaultWidth", 0);
    defaults.color = ReadColorList(store, "DefaultColor", Color{{0, 0, 0}});
    return defaults;
}

int32_t ReadWeaponInt(IniStore* store, int id, const char* suffix, int32_t fallback) {
    char key[kKeySize];
    snprintf(key, sizeof(key), "%d%s", id, suffix);
    return ReadPositiveInt(store, key, fallback);
}

void ReadWeaponProfile(IniStore* store, int id, const SectionDefaults& defaults, WeaponProfile& profile) {
    profile.offsetRight = ReadWeaponInt(store, id, "_offset_right", defaults.offsetRight);
    profile.offsetUp = ReadWeaponInt(store, id, "_offset_up", defaults.offsetUp);
    profile.offsetForward = ReadWeaponInt(store, id, "_offset_forward", defaults.offsetForward);
    profile.width = ReadWeaponInt(store, id, "_width", defaults.width);

    // The file holds only positive numbers, so a gun on the left or below the
    // eye is described by flipping: 1 the up offset, 2 the right one, 3 both.
    // Negating is safe: a read value is never below 0.
    const int32_t flip = ReadWeaponInt(store, id, "_flipflag", defaults.flipFlag);
    if (flip == 1 || flip == 3)
        profile.offsetUp = -profile.offsetUp;
    if (flip == 2 || flip == 3)
        profile.offsetRight = -profile.offsetRight;

    profile.attachment = ReadWeaponInt(store, id, "_attachment", defaults.attachment);

    char key[kKeySize];
    snprintf(key, sizeof(key), "%d_rgb", id);
    const Color color = ReadColorList(store, key, defaults.color);
    profile.red = color.component[0];
    profile.green = color.component[1];
    profile.blue = color.component[2];

    profile.enabled = profile.width > 0;
}

}  // namespace

int32_t ReadPositiveInt(IniStore* store, const char* key, int32_t fallback) {
    if (IniSelectKey(store, key) != 0)
        return fallback;
    double value = 0.0;
    if (IniGetDouble(store, &value) != 0)
        return fallback;
    // The store hands over finite numbers only (at most DBL_MAX); anything
    // beyond the int32 range saturates at INT32_MAX.
    if (!(value > 0.0))
        return fallback;
    return TruncateToInt(value);
}

void LoadWeaponProfiles() {
    for (WeaponProfile& profile : g_WeaponProfiles)
        profile = kResetProfile;

    IniStore* store = OpenConfig(kAddonsFile);
    if (store == nullptr)
        store = OpenConfig(kGameDirFile);
    if (store == nullptr)
        return;  // g_AmmoIdIsFlag keeps the value of the last load that found a file
    ENGINE_CONSOLE("Successed!\n");

    char section[kSectionSize];
    ChooseSection(section);
    if (IniSelectSection(store, section) != 0) {
        g_AmmoIdIsFlag = false;
        IniClose(store);
        return;
    }

    g_AmmoIdIsFlag = ReadAmmoIdIsFlag(store);
    const SectionDefaults defaults = ReadSectionDefaults(store);
    for (int id = 0; id < kWeaponProfileCount; ++id)
        ReadWeaponProfile(store, id, defaults, g_WeaponProfiles[id]);
    IniClose(store);
}
