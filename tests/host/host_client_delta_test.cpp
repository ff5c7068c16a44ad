// What a client decodes of a packed scale: the delta encoding's bits and
// multiplier, for a beam (8 bits, whole numbers) and an ordinary entity
// (16 bits, 1/256).
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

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

// --- what an update costs on the wire ---

namespace wire {

constexpr int kMaxClients = 32;

entity_state_t State(int number, int type = host::kEntityNormal) {
    entity_state_t s;
    std::memset(static_cast<void*>(&s), 0, sizeof(s));
    s.number = number;
    s.entityType = type;
    return s;
}

// A player's entity, nothing set but where he stands.
entity_state_t PlayerAt(int number, float x) {
    entity_state_t s = State(number);
    s.origin = Vector(x, 0.0f, 0.0f);
    return s;
}

// A glowing dot sprite, an ordinary entity.
entity_state_t Dot(int number, float x) {
    entity_state_t s = State(number);
    s.origin = Vector(x, 0.0f, 0.0f);
    s.modelindex = 5;
    s.rendermode = 3;
    s.renderamt = 255;
    s.scale = 0.5f;
    return s;
}

// A beam from a point to an entity's attachment (beam type 1): its start
// travels in origin, its end entity in skin.
entity_state_t Beam(int number, float x) {
    entity_state_t s = State(number, host::kEntityBeam);
    s.origin = Vector(x, 0.0f, 0.0f);
    s.rendermode = 1;
    s.skin = 3;
    s.modelindex = 6;
    s.scale = 4.0f;
    s.animtime = 255.0f;
    return s;
}

struct Update {
    std::vector<entity_state_t> states;
    std::vector<host::SentEntity> Sent(bool laser) const {
        std::vector<host::SentEntity> sent;
        for (const entity_state_t& s : states)
            sent.push_back({&s, laser});
        return sent;
    }
};

struct WireCase {
    const char* name;
    Update before;  // the update the client received
    Update after;   // the one measured
    int viewer;
    int bits;       // of the entities in `after`
};

// Header bits in a delta update: the remove bit, a step of 1 to 63 in 1 + 6
// bits or an absolute number in 1 + 11, and for a kept entity the custom bit.
constexpr int kStepHeader = 1 + 7 + 1;
constexpr int kAbsoluteHeader = 1 + 12 + 1;
constexpr int kRemoveStep = 1 + 7;
// The field mask: its byte count in 3 bits, then the bytes up to the last
// field sent.
constexpr int MaskBits(int bytes) { return 3 + 8 * bytes; }

TEST(ClientDelta, AnUpdateCostsTheChangedFieldsAndTheirHeaders) {
    const WireCase cases[] = {
        {"an unchanged entity costs nothing, not even a header", {{Dot(40, 100)}}, {{Dot(40, 100)}}, 1, 0},
        {"a dot moved along x: one origin field of 21 bits", {{Dot(40, 100)}}, {{Dot(40, 101)}}, 1,
         kStepHeader + MaskBits(1) + 21},
        {"a beam moved along x: 17 bits", {{Beam(40, 100)}}, {{Beam(40, 101)}}, 1, kStepHeader + MaskBits(1) + 17},
        {"a number past 63 is written whole", {{Dot(70, 100)}}, {{Dot(70, 101)}}, 1,
         kAbsoluteHeader + MaskBits(1) + 21},
        {"a new dot is sent whole against a zero baseline", {{}}, {{Dot(40, 100)}}, 1,
         // origin[0] 21, modelindex 10, rendermode 8, renderamt 8, scale 16;
         // the scale is field 43, so the mask has 6 bytes
         kStepHeader + MaskBits(6) + 21 + 10 + 8 + 8 + 16},
        {"a new beam too", {{}}, {{Beam(40, 100)}}, 1,
         // rendermode 8, origin[0] 17, skin 16, modelindex 16, scale 8,
         // animtime 8 (field 18: 3 mask bytes)
         kStepHeader + MaskBits(3) + 8 + 17 + 16 + 16 + 8 + 8},
        {"a removed entity costs its header", {{Dot(40, 100)}}, {{}}, 1, kRemoveStep},
        {"two removed entities: the second steps from the first", {{Dot(40, 100), Dot(41, 100)}}, {{}}, 1,
         2 * kRemoveStep},
        {"a beam's end point is not sent while it ends on an entity",
         {{Beam(40, 100)}},
         {{[] {
             entity_state_t s = Beam(40, 100);
             s.angles = Vector(5, 5, 5);
             return s;
         }()}},
         1, 0},
        {"a beam's scroll time only when its whole seconds change",
         {{Beam(40, 100)}},
         {{[] {
             entity_state_t s = Beam(40, 100);
             s.animtime = 255.5f;
             return s;
         }()}},
         1, 0},
        {"the viewer's own origin is not sent in his entity", {{PlayerAt(1, 10)}}, {{PlayerAt(1, 20)}}, 1, 0},
        {"another player's origin is: player origins are 21 bits", {{PlayerAt(2, 10)}}, {{PlayerAt(2, 20)}}, 1,
         kStepHeader + MaskBits(1) + 21},
        {"a change past the eighth field lengthens the mask",
         {{Dot(40, 100)}},
         {{[] {
             entity_state_t s = Dot(40, 100);
             s.renderamt = 100;  // field 41
             return s;
         }()}},
         1, kStepHeader + MaskBits(6) + 8},
    };
    for (const WireCase& c : cases) {
        SCOPED_TRACE(c.name);
        host::ClientDelta client;
        client.Encode(c.before.Sent(false), c.viewer, kMaxClients);
        const host::UpdateBits& u = client.Encode(c.after.Sent(false), c.viewer, kMaxClients);
        EXPECT_EQ(u.others, c.bits);
    }
}

TEST(ClientDelta, TheFirstUpdateIsFullAndTheNextOnesDeltas) {
    host::ClientDelta client;
    const Update update{{Dot(40, 100), Dot(41, 100)}};
    const host::UpdateBits full = client.Encode(update.Sent(false), 1, kMaxClients);
    // A full update: svc_packetentities, the count, 16 end bits. A step of 1
    // is one bit; a kept entity there has its custom bit and the bit that
    // names no other baseline.
    const int dot = MaskBits(6) + 21 + 10 + 8 + 8 + 16;
    EXPECT_EQ(full.framing, 8 + 16 + 16);
    EXPECT_EQ(full.others, (1 + 7 + 2 + dot) + (1 + 2 + dot));
    const host::UpdateBits& delta = client.Encode(update.Sent(false), 1, kMaxClients);
    // A delta adds the sequence of the update it is based on.
    EXPECT_EQ(delta.framing, 8 + 16 + 8 + 16);
    EXPECT_EQ(delta.others, 0);
    EXPECT_EQ(delta.bytes(), 6);
    EXPECT_EQ(client.updates(), 2);
    EXPECT_EQ(client.total().others, full.others);

    client.Reset();
    EXPECT_EQ(client.Encode(update.Sent(false), 1, kMaxClients).framing, full.framing);
}

TEST(ClientDelta, LasersAndOtherEntitiesAreCountedApart) {
    host::ClientDelta client;
    entity_state_t states[] = {Dot(40, 100), Dot(41, 100)};
    client.Encode({{&states[0], false}, {&states[1], true}}, 1, kMaxClients);
    states[0].origin.x = 200;
    states[1].origin.x = 200;
    const host::UpdateBits& u = client.Encode({{&states[0], false}, {&states[1], true}}, 1, kMaxClients);
    EXPECT_EQ(u.others, kStepHeader + MaskBits(1) + 21);
    EXPECT_EQ(u.lasers, kStepHeader + MaskBits(1) + 21);
    // A removed laser is charged to the lasers.
    const host::UpdateBits& gone = client.Encode({{&states[0], false}}, 1, kMaxClients);
    EXPECT_EQ(gone.lasers, kRemoveStep);
    EXPECT_EQ(gone.others, 0);
}

// The encoder skips an entity whose state is byte for byte the one the
// client has; the plain rule, every field compared and the game's routine
// applied, must find nothing to send for it either, whatever the state.
TEST(ClientDelta, AnIdenticalStateSendsNothingUnderThePlainRule) {
    std::mt19937 random(20);
    std::uniform_int_distribution<int> byte(0, 255);
    const host::DeltaDescription* descriptions[] = {&host::kEntityDelta, &host::kPlayerDelta, &host::kCustomDelta};
    for (int round = 0; round < 500; ++round) {
        entity_state_t s;
        unsigned char* bytes = reinterpret_cast<unsigned char*>(&s);
        for (size_t i = 0; i < sizeof(s); ++i)
            bytes[i] = static_cast<unsigned char>(byte(random));
        if (round % 2 == 0) {
            s.movetype = host::kMoveTypeFollow;  // the routines' own cases
            s.impacttime = s.starttime = 1.0f;
        }
        for (const host::DeltaDescription* d : descriptions) {
            SCOPED_TRACE(d->name);
            EXPECT_EQ(host::DeltaSendMask(*d, s, s, s.number), 0u);
            EXPECT_EQ(host::DeltaSendMask(*d, s, s, s.number + 1), 0u);
        }
    }
}

}  // namespace wire
