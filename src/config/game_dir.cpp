/*
 * Defines the shared game directory pointer, which starts out null.
 */
#include "config/game_dir.h"

char* g_GameDir = nullptr;
