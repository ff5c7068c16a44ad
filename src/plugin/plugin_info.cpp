#include "plugin/plugin_info.h"

// ifvers may later point at a copy of Metamod's newer version string
// (Meta_Query); it starts as our own constant. The version is the project's
// (CMakeLists.txt); the date is the release's and stays as written.
plugin_info_t g_PluginInfo = {
    META_INTERFACE_VERSION,     // ifvers
    "Emberline Plugin",         // name
    EMBERLINE_VERSION,          // version
    "2004//07//04",             // date
    "The Emberline developers", // author
    "https://emberline.org",    // url
    "Emberline",                // logtag
    PT_CHANGELEVEL,             // loadable
    PT_STARTUP,                 // unloadable
};
