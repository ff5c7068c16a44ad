// The two server console commands that show and reload the weapon profiles.
// They work whenever the server runs, multiplayer or not.
#include "config/weapon_profiles.h"
#include "platform/platform.h"

void ShowIniCommand() {
    gpMetaUtilFuncs->pfnLogConsole(PLID, "Currently loaded weapon data:");
    gpMetaUtilFuncs->pfnLogConsole(PLID, "%8s |%8s |%8s |%8s |%8s |%8s |%8s |%8s |%8s\n", "id", "cR", "cG", "cB",
                                   "oR", "oU", "oF", "wi", "at");
    for (int id = 0; id < kWeaponProfileCount; ++id) {
        const WeaponProfile& p = g_WeaponProfiles[id];
        if (!p.enabled)
            continue;
        gpMetaUtilFuncs->pfnLogConsole(PLID, "%8u  %8i  %8i  %8i  %8i  %8i  %8i  %8i  %8i\n",
                                       static_cast<unsigned>(id), p.red, p.green, p.blue, p.offsetRight,
                                       p.offsetUp, p.offsetForward, p.width, p.attachment);
    }
    gpMetaUtilFuncs->pfnLogConsole(PLID, "--EOL--");
}

void ReloadIniCommand() {
    gpMetaUtilFuncs->pfnLogConsole(PLID, "Reloading emberline_mm.ini ...");
    LoadWeaponProfiles();
}
