// The four hook tables handed to Metamod by the table getters.
#pragma once

#include "sdk/sdk.h"

extern const DLL_FUNCTIONS g_DllFunctions;
extern const DLL_FUNCTIONS g_DllFunctionsPost;
extern const enginefuncs_t g_EngineFunctions;
extern const enginefuncs_t g_EngineFunctionsPost;
