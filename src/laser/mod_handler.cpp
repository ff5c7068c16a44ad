/*
 * Holds the live mod handler pointer, null until one is assigned.
 */
#include "laser/mod_handler.h"

CBaseMODHandler* g_ModHandler = nullptr;
