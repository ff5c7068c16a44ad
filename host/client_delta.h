// What a client decodes of the fields the engine's delta encoding cuts
// short. The engine sends each entity_state_t field through the delta
// description of the entity's kind (the mod's delta.lst): a float field is
// multiplied, cut to a whole number and sent in a fixed number of bits; the
// client divides again. Only the scale is modelled here: a beam's has 8 bits
// and multiplier 1 (the client draws the beam scale / 10 units wide), an
// ordinary entity's 16 bits and multiplier 256 (a sprite's size in 1/256).
//   float drawn = host::ReceivedScale(packed.state);  // 44 for a beam packed at 300
#pragma once

#include <cstdint>

#include "sdk/sdk.h"

namespace host {

struct DeltaFloat {
    int bits;
    float multiplier;
};

constexpr DeltaFloat kBeamScaleDelta{8, 1.0f};
constexpr DeltaFloat kEntityScaleDelta{16, 256.0f};

// The bits the client receives for a value: value × multiplier with its
// fraction cut toward zero, of which only the low `bits` bits are sent (300
// in 8 bits arrives as 44, -3 as 253). A value the engine's conversion cannot
// hold (not finite, or past 2^63) arrives as 0.
uint32_t DeltaFloatBits(float value, DeltaFloat field);

// The value the client decodes: those bits divided by the multiplier.
float DeltaFloatReceived(float value, DeltaFloat field);

// The scale a client gets for a packed state, by the state's kind.
float ReceivedScale(const entity_state_t& state);

}  // namespace host
