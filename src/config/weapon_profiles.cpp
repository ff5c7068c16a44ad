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
    IniStore* store = IniOpen(path, "r", kIniCommentMarker);
    if (store == nullptr)
        ENGINE_CONSOLE("Failed!\n");
    return store;
}

void ChooseSection(char (&section)[kSectionSize]) {
    CopyBounded(section, WeaponSectionFor(GameDirOrEmpty()));
}

void Tell(const IniKeyListener* listener, const char* key, int part, IniKeyUse use, int32_t value) {
    if (listener)
        listener->heard(listener->context, key, part, use, value);
}

bool ReadAmmoIdIsFlag(IniStore* store, const IniKeyListener* listener) {
    constexpr const char* kKey = "AmmoIdIsFlag";
    int32_t value = 0;
    const bool found = IniSelectKey(store, kKey) == 0;
    const bool read = found && IniGetBool(store, &value) == 0;
    Tell(listener, kKey, -1, !found ? IniKeyUse::kMissing : read ? IniKeyUse::kUsed : IniKeyUse::kNotFlag, value);
    return read && value != 0;
}

// Up to three elements separated by ':' or ','; each one that is greater
// than 0 replaces its component of `base`, the others keep it. List mode is
// on only here, so every other key is read as one whole value.
Color ReadColorList(IniStore* store, const char* key, const Color& base, const IniKeyListener* listener) {
    Color color = base;
    IniSetListSeparators(store, ":,");
    if (IniSelectKey(store, key) == 0) {
        for (uint32_t i = 0; i < 3; ++i) {
            const int part = static_cast<int>(i);
            if (IniListSelect(store, i) != 0) {
                Tell(listener, key, part, IniKeyUse::kMissing, color.component[i]);
                continue;
            }
            int32_t value = 0;
            const bool counts = IniGetInt(store, &value) == 0 && value > 0;
            if (counts)
                color.component[i] = value;
            Tell(listener, key, part, counts ? IniKeyUse::kUsed : IniKeyUse::kNotPositive, color.component[i]);
        }
    } else {
        Tell(listener, key, -1, IniKeyUse::kMissing, 0);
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

SectionDefaults ReadSectionDefaults(IniStore* store, const IniKeyListener* listener) {
    SectionDefaults defaults;
    defaults.attachment = ReadPositiveInt(store, "DefaultAttachment", -1, listener);
    defaults.offsetRight = ReadPositiveInt(store, "DefaultOffsetRight", 0, listener);
    defaults.offsetUp = ReadPositiveInt(store, "DefaultOffsetUp", 0, listener);
    defaults.offsetForward = ReadPositiveInt(store, "DefaultOffsetForward", 14, listener);
    defaults.flipFlag = ReadPositiveInt(store, "DefaultFlipFlag", 0, listener);
    defaults.width = ReadPositiveInt(store, "DefaultWidth", 0, listener);
    defaults.color = ReadColorList(store, "DefaultColor", Color{{0, 0, 0}}, listener);
    return defaults;
}

int32_t ReadWeaponInt(IniStore* store, int id, const char* suffix, int32_t fallback,
                      const IniKeyListener* listener) {
    char key[kKeySize];
    snprintf(key, sizeof(key), "%d%s", id, suffix);
    return ReadPositiveInt(store, key, fallback, listener);
}

void ReadWeaponProfile(IniStore* store, int id, const SectionDefaults& defaults, WeaponProfile& profile,
                       const IniKeyListener* listener) {
    profile.offsetRight = ReadWeaponInt(store, id, "_offset_right", defaults.offsetRight, listener);
    profile.offsetUp = ReadWeaponInt(store, id, "_offset_up", defaults.offsetUp, listener);
    profile.offsetForward = ReadWeaponInt(store, id, "_offset_forward", defaults.offsetForward, listener);
    profile.width = ReadWeaponInt(store, id, "_width", defaults.width, listener);

    // The file holds only positive numbers, so a gun on the left or below the
    // eye is described by flipping: 1 the up offset, 2 the right one, 3 both.
    // Negating is safe: a read value is never below 0.
    const int32_t flip = ReadWeaponInt(store, id, "_flipflag", defaults.flipFlag, listener);
    if (flip == 1 || flip == 3)
        profile.offsetUp = -profile.offsetUp;
    if (flip == 2 || flip == 3)
        profile.offsetRight = -profile.offsetRight;

    profile.attachment = ReadWeaponInt(store, id, "_attachment", defaults.attachment, listener);

    char key[kKeySize];
    snprintf(key, sizeof(key), "%d_rgb", id);
    const Color color = ReadColorList(store, key, defaults.color, listener);
    profile.red = color.component[0];
    profile.green = color.component[1];
    profile.blue = color.component[2];

    profile.enabled = profile.width > 0;
}

}  // namespace

const char* WeaponSectionFor(const char* gameDir) {
    for (const char* dir : kStandardGameDirs) {
        if (EqualsIgnoringCase(gameDir, dir))
            return kStandardSection;
    }
    return gameDir;
}

bool ReadWeaponSection(IniStore* store, WeaponProfile (&profiles)[kWeaponProfileCount],
                       const IniKeyListener* listener) {
    const bool ammoIdIsFlag = ReadAmmoIdIsFlag(store, listener);
    const SectionDefaults defaults = ReadSectionDefaults(store, listener);
    for (int id = 0; id < kWeaponProfileCount; ++id)
        ReadWeaponProfile(store, id, defaults, profiles[id], listener);
    return ammoIdIsFlag;
}

int32_t ReadPositiveInt(IniStore* store, const char* key, int32_t fallback, const IniKeyListener* listener) {
    if (IniSelectKey(store, key) != 0) {
        Tell(listener, key, -1, IniKeyUse::kMissing, fallback);
        return fallback;
    }
    double value = 0.0;
    // The store hands over finite numbers only (at most DBL_MAX); anything
    // beyond the int32 range saturates at INT32_MAX.
    if (IniGetDouble(store, &value) != 0 || !(value > 0.0)) {
        Tell(listener, key, -1, IniKeyUse::kNotPositive, fallback);
        return fallback;
    }
    const int32_t read = TruncateToInt(value);
    Tell(listener, key, -1, read == 0 ? IniKeyUse::kCutToZero : IniKeyUse::kUsed, read);
    return read;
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

    g_AmmoIdIsFlag = ReadWeaponSection(store, g_WeaponProfiles, nullptr);
    IniClose(store);
}
