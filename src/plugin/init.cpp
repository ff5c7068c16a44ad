// Once per load: announce, register, set start values, choose the mod.
#include "plugin/init.h"

#include "config/config_state.h"
#include "config/player_file_sync.h"
#include "laser/admin_commands.h"
#include "laser/laser_state.h"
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

    RegisterConfigWithEngine();
    RegisterLaserCommands();
    ResetConfigState();
    ResetLaserState();
    SelectModHandler();
    // After the mod's game directory is known: the file lies in its folder.
    SyncPlayerFile();
}
