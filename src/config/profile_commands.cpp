// The two server console commands that show and reload the weapon profiles.
// They work whenever the server runs, multiplayer or not. Metamod ends every
// console line itself, so no format here ends in a line feed.
#include "config/weapon_profiles.h"
#include "platform/log.h"

void ShowIniCommand() {
    META_CONSOLE("Currently loaded weapon data:");
    META_CONSOLE("%8s |%8s |%8s |%8s |%8s |%8s |%8s |%8s |%8s", "id", "cR", "cG", "cB", "oR", "oU", "oF", "wi",
                 "at");
    for (int id = 0; id < kWeaponProfileCount; ++id) {
        const WeaponProfile& p = g_WeaponProfiles[id];
        if (!p.enabled)
            continue;
        META_CONSOLE("%8u  %8i  %8i  %8i  %8i  %8i  %8i  %8i  %8i", static_cast<unsigned>(id), p.red, p.green,
                     p.blue, p.offsetRight, p.offsetUp, p.offsetForward, p.width, p.attachment);
    }
    META_CONSOLE("--EOL--");
}

void ReloadIniCommand() {
    META_CONSOLE("Reloading emberline_mm.ini ...");
    LoadWeaponProfiles();
}
