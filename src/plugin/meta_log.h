// Metamod's log channels, called with our identity first. Metamod hands its
// utility table over in Meta_Query; until then there is nowhere to log to.
#pragma once

#include "platform/platform.h"

#define META_CONSOLE(...) \
    do { if (gpMetaUtilFuncs) gpMetaUtilFuncs->pfnLogConsole(PLID, __VA_ARGS__); } while (0)
#define META_LOG(...) \
    do { if (gpMetaUtilFuncs) gpMetaUtilFuncs->pfnLogMessage(PLID, __VA_ARGS__); } while (0)
#define META_ERROR(...) \
    do { if (gpMetaUtilFuncs) gpMetaUtilFuncs->pfnLogError(PLID, __VA_ARGS__); } while (0)
#define META_DEV(...) \
    do { if (gpMetaUtilFuncs) gpMetaUtilFuncs->pfnLogDeveloper(PLID, __VA_ARGS__); } while (0)
