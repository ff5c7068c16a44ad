// The aim trace: a line trace that passes through see-through brush entities.
#pragma once

#include "sdk/sdk.h"

// Upper bound on trace passes; see laser_trace.cpp for why it exists.
extern const int kMaxTracePasses;

void TraceLaserLine(const Vector& start, const Vector& end, edict_t* skip, TraceResult* result);
