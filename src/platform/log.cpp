/*
 * Formats log text into one shared buffer, then calls through g_engfuncs, so TakeEngineFunctions
 * must have filled that table first.
 */
#include "platform/log.h"

#include <cstdarg>
#include <cstdio>

namespace {
char g_LogBuffer[1024];
}

void LogAlert(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // vsnprintf cuts at 1023 characters and always terminates.
    vsnprintf(g_LogBuffer, sizeof(g_LogBuffer), format, args);
    va_end(args);
    g_LogBuffer[sizeof(g_LogBuffer) - 1] = '\0';
    g_engfuncs.pfnAlertMessage(at_logged, "%s", g_LogBuffer);
}
