// What a client decodes of a packed scale: the delta encoding's bits and
// multiplier, for a beam (8 bits, whole numbers) and an ordinary entity
// (16 bits, 1/256).
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "client_delta.h"
#include "host_consts.h"

namespace {

// Puts each row's entity type and scale into a zeroed entity state, passes it to
// host::ReceivedScale and compares the result with the row's expected value. The rows cover a lost
// fraction, the top of the range, wrap-around, a negative and an infinity.
struct DeltaCase {
    const char* name;
    int entityType;
    float scale;
    float received;
};

TEST(ClientDelta, AClientGetsTheScaleCutToTheFieldsBits) {
    const float inf = std::numeric_limits<float>::infinity();
    // Worked rows: 0.7 * 256 = 179.2 is cut to 179, not rounded up, and 300 * 256 = 76800 keeps
    // 76800 - 65536 = 11264, which is 44 * 256. For the beam, -3 becomes 256 - 3 = 253.
    const DeltaCase cases[] = {
        {"a beam's whole scale", host::kEntityBeam, 14.0f, 14.0f},
        {"a beam loses its fraction", host::kEntityBeam, 4.9f, 4.0f},
        {"the widest beam", host::kEntityBeam, 255.0f, 255.0f},
        {"a beam past 255 keeps its low 8 bits", host::kEntityBeam, 300.0f, 44.0f},
        {"a negative beam keeps its two's complement bits", host::kEntityBeam, -3.0f, 253.0f},
        {"an infinite beam arrives as 0", host::kEntityBeam, inf, 0.0f},
        {"a dot in 1/256", host::kEntityNormal, 0.7f, 179.0f / 256.0f},
        {"a dot of the old sample", host::kEntityNormal, 0.2f, 51.0f / 256.0f},
        {"a sprite 300 times its size wraps at 256", host::kEntityNormal, 300.0f, 44.0f},
    };
    for (const DeltaCase& c : cases) {
        SCOPED_TRACE(c.name);
        entity_state_t state;
        std::memset(static_cast<void*>(&state), 0, sizeof(state));
        state.entityType = c.entityType;
        state.scale = c.scale;
        EXPECT_FLOAT_EQ(host::ReceivedScale(state), c.received);
    }
}

}  // namespace
