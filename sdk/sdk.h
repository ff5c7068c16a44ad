// The whole platform layer: engine records, tables, constants and Metamod.
#pragma once

#include "platform.h"
#include "vector.h"
#include "engine_types.h"
#include "engine_consts.h"
#include "enginefuncs.h"
#include "dllapi.h"
#include "metamod.h"
