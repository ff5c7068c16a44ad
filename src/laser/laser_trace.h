// The aim trace: a line trace that passes through see-through brush entities.
#pragma once

#include "sdk/sdk.h"

// How far a laser reaches from where it starts, in engine units.
constexpr float kLaserLength = 8192.0f;

// Upper bound on trace passes; see laser_trace.cpp for why it exists.
extern const int kMaxTracePasses;

void TraceLaserLine(const Vector& start, const Vector& end, edict_t* skip, TraceResult* result);
