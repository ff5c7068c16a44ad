// Every line the plug-in writes goes through here, on one of these channels:
//   LogAlert        the engine log (at_logged): formatted here, cut at 1023
//                   characters, handed over as an argument, never as a format;
//   ENGINE_CONSOLE  the engine console (at_console), formatted by the engine;
//   ENGINE_DEBUG    the same, only while a debug level is at least a given one;
//   META_CONSOLE, META_LOG, META_ERROR, META_DEV
//                   Metamod's console, log, error and developer channels, with
//                   the plug-in's identity first. Metamod hands its utility
//                   table over in Meta_Query; until then there is nowhere to
//                   log to and the line is dropped.
// The engine's and Metamod's functions take a format and its arguments, and
// nothing else; the macros pass both along untouched, so every text is
// formatted exactly once, by the one who prints it.
#pragma once

#include "platform/platform.h"

// The tag that names the plug-in in console and log lines.
constexpr const char* kLogTag = "Emberline";

// Formats into one static 1024-byte buffer and hands the text to the engine
// log (at_logged) as an argument, never as a format. Longer texts are cut.
void LogAlert(const char* format, ...) EMB_PRINTF(1, 2);

#define ENGINE_CONSOLE(...) g_engfuncs.pfnAlertMessage(at_console, __VA_ARGS__)
#define ENGINE_DEBUG(level, least, ...) \
    do { if ((level) >= (least)) ENGINE_CONSOLE(__VA_ARGS__); } while (0)

#define META_CONSOLE(...) \
    do { if (gpMetaUtilFuncs) gpMetaUtilFuncs->pfnLogConsole(PLID, __VA_ARGS__); } while (0)
#define META_LOG(...) \
    do { if (gpMetaUtilFuncs) gpMetaUtilFuncs->pfnLogMessage(PLID, __VA_ARGS__); } while (0)
#define META_ERROR(...) \
    do { if (gpMetaUtilFuncs) gpMetaUtilFuncs->pfnLogError(PLID, __VA_ARGS__); } while (0)
#define META_DEV(...) \
    do { if (gpMetaUtilFuncs) gpMetaUtilFuncs->pfnLogDeveloper(PLID, __VA_ARGS__); } while (0)
