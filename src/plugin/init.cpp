// Once per load: announce, register, set start values, choose the mod.
#include "plugin/init.h"

#include "config/settings.h"
#include "config/weapon_profiles.h"
#include "laser/effect_entity.h"
#include "mods/mod_select.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "plugin/plugin_info.h"

// The build stamp: "Mmm dd yyyy" is exactly the month, space-padded day and
// year layout the banner wants.
#define EMBERLINE_BUILD_STAMP "compiled: " __DATE__ "," __TIME__ " EET"

void InitPlugin() {
    META_LOG("%s v%s, %s", g_PluginInfo.name, g_PluginInfo.version, g_PluginInfo.date);
    META_LOG("by %s", g_PluginInfo.author);
    META_LOG("   %s", g_PluginInfo.url);
    META_LOG(EMBERLINE_BUILD_STAMP);

    for (cvar_t* cvar = g_Cvars; cvar->name; ++cvar)
        g_engfuncs.pfnCVarRegister(cvar);

    g_engfuncs.pfnAddServerCommand("emberline_show_ini", ShowIniCommand);
    g_engfuncs.pfnAddServerCommand("emberline_reload_ini", ReloadIniCommand);

    ResetSettingsToStartValues();
    g_AmmoIdIsFlag = false;
    g_BeamModelIndex = 0;
    g_EffectNames = EffectNames();

    SelectModHandler();
}
