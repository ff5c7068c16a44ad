#include "client_delta.h"

#include <cmath>

#include "host_consts.h"

namespace host {

uint32_t DeltaFloatBits(float value, DeltaFloat field) {
    // The engine converts through a 64-bit integer (x87 fistp, as both its
    // Linux and Windows builds compile a float-to-unsigned cast): a negative
    // value keeps its two's complement bits, and one out of range becomes the
    // "integer indefinite" 0x8000000000000000, whose low bits are all 0.
    const float scaled = value * field.multiplier;
    constexpr float kLimit = 9223372036854775808.0f;  // 2^63
    if (!std::isfinite(scaled) || scaled >= kLimit || scaled < -kLimit)
        return 0;
    const uint64_t whole = static_cast<uint64_t>(static_cast<int64_t>(scaled));
    const uint64_t mask = field.bits >= 32 ? 0xFFFFFFFFull : (1ull << field.bits) - 1;
    return static_cast<uint32_t>(whole & mask);
}

float DeltaFloatReceived(float value, DeltaFloat field) {
    return static_cast<float>(DeltaFloatBits(value, field)) / field.multiplier;
}

float ReceivedScale(const entity_state_t& state) {
    return DeltaFloatReceived(state.scale, (state.entityType & kEntityBeam) ? kBeamScaleDelta : kEntityScaleDelta);
}

}  // namespace host
