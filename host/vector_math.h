// The engine's angle maths, in single precision as the engine computes it.
#pragma once

#include "sdk/sdk.h"

namespace host {

// Pitch, yaw and roll in degrees to the forward, right and up unit vectors.
// Any output may be null.
void AngleVectors(const float* angles, float* forward, float* right, float* up);

}  // namespace host
