/*
 * Passes attach and map start on to the folder's parts, whose globals hold the state.
 */
#include "config/config_state.h"

#include "platform/platform.h"

void RegisterConfigWithEngine() {
    // The entry with a null name ends the table; a cvar placed after it would stay unregistered.
    for (cvar_t* cvar = g_Cvars; cvar->name; ++cvar)
        g_engfuncs.pfnCVarRegister(cvar);

    g_engfuncs.pfnAddServerCommand("emberline_show_ini", ShowIniCommand);
    g_engfuncs.pfnAddServerCommand("emberline_reload_ini", ReloadIniCommand);
}

void ResetConfigState() {
    ResetSettingsToStartValues();
    g_AmmoIdIsFlag = false;
    ResetPlayerFileState();
    FindForeignLaserCvars();
}

void StartConfigMap() {
    FindForeignLaserCvars();
    LoadWeaponProfiles();
    // Before the players join again.
    SyncPlayerFile();
}
