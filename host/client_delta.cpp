#include "client_delta.h"

#include <cmath>
#include <cstring>
#include <iterator>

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

namespace {

// A field of entity_state_t, an element of a vector or colour field.
#define HOST_DELTA_AT(member, element, width, bits, multiplier)                                              \
    DeltaField {                                                                                            \
        #member, static_cast<uint16_t>(offsetof(entity_state_t, member) + (element)), DeltaWidth::width, bits, \
            multiplier                                                                                      \
    }
#define HOST_DELTA(member, width, bits, multiplier) HOST_DELTA_AT(member, 0, width, bits, multiplier)
#define HOST_DELTA_VEC(member, i, bits, multiplier)                                                         \
    DeltaField {                                                                                            \
        #member "[" #i "]", static_cast<uint16_t>(offsetof(entity_state_t, member) + (i) * sizeof(float)),  \
            DeltaWidth::kWord, bits, multiplier                                                             \
    }
#define HOST_DELTA_COLOUR(c)                                                                                 \
    DeltaField {                                                                                            \
        "rendercolor." #c, static_cast<uint16_t>(offsetof(entity_state_t, rendercolor) + offsetof(color24, c)), \
            DeltaWidth::kByte, 8, 1.0f                                                                      \
    }
#define HOST_DELTA_BYTES(member, i)                                                                          \
    DeltaField {                                                                                            \
        #member "[" #i "]", static_cast<uint16_t>(offsetof(entity_state_t, member) + (i)), DeltaWidth::kByte, 8, \
            1.0f                                                                                            \
    }

// entity_state_t: everything that is neither a player nor a beam. The
// fields that change most come first, so that a moving entity's mask stays
// one byte long.
const DeltaField kEntityFields[] = {
    HOST_DELTA(animtime, kWord, 8, 1.0f),  // a time window: 8 bits from the frame's time
    HOST_DELTA(frame, kWord, 10, 4.0f),
    HOST_DELTA_VEC(origin, 0, 21, 8.0f),
    HOST_DELTA_VEC(angles, 0, 16, 1.0f),  // angles: 16 bits of a turn
    HOST_DELTA_VEC(angles, 1, 16, 1.0f),
    HOST_DELTA_VEC(origin, 1, 21, 8.0f),
    HOST_DELTA_VEC(origin, 2, 21, 8.0f),
    HOST_DELTA(sequence, kWord, 8, 1.0f),
    HOST_DELTA(modelindex, kWord, 10, 1.0f),
    HOST_DELTA(movetype, kWord, 4, 1.0f),
    HOST_DELTA(solid, kShort, 3, 1.0f),
    HOST_DELTA_VEC(mins, 0, 16, 1.0f),
    HOST_DELTA_VEC(mins, 1, 16, 1.0f),
    HOST_DELTA_VEC(mins, 2, 16, 1.0f),
    HOST_DELTA_VEC(maxs, 0, 16, 1.0f),
    HOST_DELTA_VEC(maxs, 1, 16, 1.0f),
    HOST_DELTA_VEC(maxs, 2, 16, 1.0f),
    HOST_DELTA_VEC(endpos, 0, 13, 1.0f),
    HOST_DELTA_VEC(endpos, 1, 13, 1.0f),
    HOST_DELTA_VEC(endpos, 2, 13, 1.0f),
    HOST_DELTA_VEC(startpos, 0, 13, 1.0f),
    HOST_DELTA_VEC(startpos, 1, 13, 1.0f),
    HOST_DELTA_VEC(startpos, 2, 13, 1.0f),
    HOST_DELTA(impacttime, kWord, 16, 100.0f),  // time windows
    HOST_DELTA(starttime, kWord, 16, 100.0f),
    HOST_DELTA(weaponmodel, kWord, 10, 1.0f),
    HOST_DELTA(owner, kWord, 5, 1.0f),
    HOST_DELTA(effects, kWord, 8, 1.0f),
    HOST_DELTA(eflags, kByte, 1, 1.0f),
    HOST_DELTA_VEC(angles, 2, 16, 1.0f),
    HOST_DELTA(colormap, kWord, 16, 1.0f),
    HOST_DELTA(framerate, kWord, 8, 16.0f),
    HOST_DELTA(skin, kShort, 9, 1.0f),
    HOST_DELTA_BYTES(controller, 0),
    HOST_DELTA_BYTES(controller, 1),
    HOST_DELTA_BYTES(controller, 2),
    HOST_DELTA_BYTES(controller, 3),
    HOST_DELTA_BYTES(blending, 0),
    HOST_DELTA_BYTES(blending, 1),
    HOST_DELTA(body, kWord, 8, 1.0f),
    HOST_DELTA(rendermode, kWord, 8, 1.0f),
    HOST_DELTA(renderamt, kWord, 8, 1.0f),
    HOST_DELTA(renderfx, kWord, 8, 1.0f),
    HOST_DELTA(scale, kWord, 16, 256.0f),
    HOST_DELTA_COLOUR(r),
    HOST_DELTA_COLOUR(g),
    HOST_DELTA_COLOUR(b),
    HOST_DELTA(aiment, kWord, 11, 1.0f),
    HOST_DELTA_VEC(basevelocity, 0, 16, 8.0f),
    HOST_DELTA_VEC(basevelocity, 1, 16, 8.0f),
    HOST_DELTA_VEC(basevelocity, 2, 16, 8.0f),
};

// entity_state_player_t: the players, entity numbers 1 to maxClients.
const DeltaField kPlayerFields[] = {
    HOST_DELTA(animtime, kWord, 8, 1.0f),
    HOST_DELTA(frame, kWord, 8, 1.0f),
    HOST_DELTA(sequence, kWord, 8, 1.0f),
    HOST_DELTA_VEC(angles, 0, 16, 1.0f),
    HOST_DELTA_VEC(angles, 1, 16, 1.0f),
    HOST_DELTA_VEC(origin, 0, 21, 8.0f),
    HOST_DELTA_VEC(origin, 1, 21, 8.0f),
    HOST_DELTA_VEC(origin, 2, 21, 8.0f),
    HOST_DELTA(gaitsequence, kWord, 8, 1.0f),
    HOST_DELTA_VEC(angles, 2, 16, 1.0f),
    HOST_DELTA(modelindex, kWord, 10, 1.0f),
    HOST_DELTA(movetype, kWord, 4, 1.0f),
    HOST_DELTA(solid, kShort, 3, 1.0f),
    HOST_DELTA_VEC(mins, 0, 16, 1.0f),
    HOST_DELTA_VEC(mins, 1, 16, 1.0f),
    HOST_DELTA_VEC(mins, 2, 16, 1.0f),
    HOST_DELTA_VEC(maxs, 0, 16, 1.0f),
    HOST_DELTA_VEC(maxs, 1, 16, 1.0f),
    HOST_DELTA_VEC(maxs, 2, 16, 1.0f),
    HOST_DELTA(weaponmodel, kWord, 10, 1.0f),
    HOST_DELTA(team, kWord, 4, 1.0f),
    HOST_DELTA(playerclass, kWord, 4, 1.0f),
    HOST_DELTA(owner, kWord, 5, 1.0f),
    HOST_DELTA(effects, kWord, 8, 1.0f),
    HOST_DELTA(spectator, kWord, 1, 1.0f),
    HOST_DELTA_VEC(basevelocity, 0, 16, 8.0f),
    HOST_DELTA_VEC(basevelocity, 1, 16, 8.0f),
    HOST_DELTA_VEC(basevelocity, 2, 16, 8.0f),
    HOST_DELTA(friction, kWord, 8, 100.0f),
    HOST_DELTA(gravity, kWord, 16, 32.0f),
    HOST_DELTA(usehull, kWord, 1, 1.0f),
    HOST_DELTA(colormap, kWord, 16, 1.0f),
    HOST_DELTA(framerate, kWord, 8, 16.0f),
    HOST_DELTA(skin, kShort, 9, 1.0f),
    HOST_DELTA_BYTES(controller, 0),
    HOST_DELTA_BYTES(controller, 1),
    HOST_DELTA_BYTES(controller, 2),
    HOST_DELTA_BYTES(controller, 3),
    HOST_DELTA_BYTES(blending, 0),
    HOST_DELTA_BYTES(blending, 1),
    HOST_DELTA(body, kWord, 8, 1.0f),
    HOST_DELTA(rendermode, kWord, 8, 1.0f),
    HOST_DELTA(renderamt, kWord, 8, 1.0f),
    HOST_DELTA(renderfx, kWord, 8, 1.0f),
    HOST_DELTA(scale, kWord, 16, 256.0f),
    HOST_DELTA_COLOUR(r),
    HOST_DELTA_COLOUR(g),
    HOST_DELTA_COLOUR(b),
    HOST_DELTA(aiment, kWord, 11, 1.0f),
};

// custom_entity_state_t: beams. The start point travels in origin, the end
// point in angles (as coordinates, not as angles), the start and end
// entities with their attachments in sequence and skin.
const DeltaField kCustomFields[] = {
    HOST_DELTA(rendermode, kWord, 8, 1.0f),  // the beam type in its low 4 bits
    HOST_DELTA_VEC(origin, 0, 17, 8.0f),
    HOST_DELTA_VEC(origin, 1, 17, 8.0f),
    HOST_DELTA_VEC(origin, 2, 17, 8.0f),
    HOST_DELTA_VEC(angles, 0, 17, 8.0f),
    HOST_DELTA_VEC(angles, 1, 17, 8.0f),
    HOST_DELTA_VEC(angles, 2, 17, 8.0f),
    HOST_DELTA(sequence, kWord, 16, 1.0f),
    HOST_DELTA(skin, kShort, 16, 1.0f),
    HOST_DELTA(modelindex, kWord, 16, 1.0f),
    HOST_DELTA(scale, kWord, 8, 1.0f),
    HOST_DELTA(body, kWord, 8, 1.0f),
    HOST_DELTA_COLOUR(r),
    HOST_DELTA_COLOUR(g),
    HOST_DELTA_COLOUR(b),
    HOST_DELTA(renderfx, kWord, 8, 1.0f),
    HOST_DELTA(renderamt, kWord, 8, 1.0f),
    HOST_DELTA(frame, kWord, 8, 1.0f),
    HOST_DELTA(animtime, kWord, 8, 1.0f),  // the scroll speed; a time window
};

#undef HOST_DELTA_AT
#undef HOST_DELTA
#undef HOST_DELTA_VEC
#undef HOST_DELTA_COLOUR
#undef HOST_DELTA_BYTES

constexpr int Count(const DeltaField* begin, const DeltaField* end) { return static_cast<int>(end - begin); }

uint64_t Bit(const DeltaDescription& d, const char* name) {
    const int i = FieldIndex(d, name);
    return i < 0 ? 0 : 1ull << i;
}

uint64_t Bits(const DeltaDescription& d, const char* const* names, int count) {
    uint64_t bits = 0;
    for (int i = 0; i < count; ++i)
        bits |= Bit(d, names[i]);
    return bits;
}

const char* const kOriginNames[] = {"origin[0]", "origin[1]", "origin[2]"};
const char* const kAngleNames[] = {"angles[0]", "angles[1]", "angles[2]"};

// The masks the routines set and clear, looked up once by name.
struct RoutineMasks {
    uint64_t origin;
    uint64_t angles;
    uint64_t skinAndSequence;
    uint64_t animtime;
};

RoutineMasks MasksOf(const DeltaDescription& d) {
    const char* const skinAndSequence[] = {"skin", "sequence"};
    return {Bits(d, kOriginNames, 3), Bits(d, kAngleNames, 3), Bits(d, skinAndSequence, 2), Bit(d, "animtime")};
}

// The origin of the receiving player is not sent in his entity: his
// client data carries it more finely. An entity that follows another is
// placed by the client; a change of the followed entity sends the origin.
void FollowRules(uint64_t* send, const entity_state_t& from, const entity_state_t& to, int viewer, uint64_t origin) {
    if (to.number == viewer)
        *send &= ~origin;
    if (to.movetype == kMoveTypeFollow && to.aiment != 0)
        *send &= ~origin;
    else if (to.aiment != from.aiment)
        *send |= origin;
}

void EntityEncode(uint64_t* send, const entity_state_t& from, const entity_state_t& to, int viewer) {
    static const RoutineMasks m = MasksOf(kEntityDelta);
    // A projectile with an impact and a start time moves on the client.
    if (to.impacttime != 0.0f && to.starttime != 0.0f)
        *send &= ~(m.origin | m.angles);
    FollowRules(send, from, to, viewer, m.origin);
}

void PlayerEncode(uint64_t* send, const entity_state_t& from, const entity_state_t& to, int viewer) {
    static const RoutineMasks m = MasksOf(kPlayerDelta);
    FollowRules(send, from, to, viewer, m.origin);
}

// A beam sends only the points and entities its type draws from, and its
// scroll time only when the whole seconds change.
void CustomEncode(uint64_t* send, const entity_state_t& from, const entity_state_t& to, int) {
    static const RoutineMasks m = MasksOf(kCustomDelta);
    constexpr int kBeamPoints = 0, kBeamEntPoint = 1, kBeamEnts = 2;
    const int type = to.rendermode & 0x0F;
    if (type != kBeamPoints && type != kBeamEntPoint)
        *send &= ~m.origin;
    if (type != kBeamPoints)
        *send &= ~m.angles;
    if (type != kBeamEnts && type != kBeamEntPoint)
        *send &= ~m.skinAndSequence;
    if (static_cast<int>(from.animtime) == static_cast<int>(to.animtime))
        *send &= ~m.animtime;
}

template <typename T>
bool DiffersAs(const unsigned char* a, const unsigned char* b) {
    T x, y;
    std::memcpy(&x, a, sizeof(T));
    std::memcpy(&y, b, sizeof(T));
    return x != y;
}

bool Differs(const DeltaField& f, const entity_state_t& from, const entity_state_t& to) {
    const unsigned char* a = reinterpret_cast<const unsigned char*>(&from) + f.offset;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&to) + f.offset;
    switch (f.width) {
    case DeltaWidth::kByte:
        return *a != *b;
    case DeltaWidth::kShort:
        return DiffersAs<uint16_t>(a, b);
    default:
        return DiffersAs<uint32_t>(a, b);
    }
}

// The message around the entities: svc_packetentities and the entity count
// for a full update, svc_deltapacketentities, the count and the sequence of
// the update it is based on for a delta; both end on 16 zero bits.
constexpr int kFullFramingBits = 8 + 16 + 16;
constexpr int kDeltaFramingBits = 8 + 16 + 8 + 16;

void Add(UpdateBits* sum, const UpdateBits& part) {
    sum->framing += part.framing;
    sum->lasers += part.lasers;
    sum->others += part.others;
}

}  // namespace

const DeltaDescription kEntityDelta = {"entity_state_t", kEntityFields,
                                       Count(std::begin(kEntityFields), std::end(kEntityFields)), EntityEncode};
const DeltaDescription kPlayerDelta = {"entity_state_player_t", kPlayerFields,
                                       Count(std::begin(kPlayerFields), std::end(kPlayerFields)), PlayerEncode};
const DeltaDescription kCustomDelta = {"custom_entity_state_t", kCustomFields,
                                       Count(std::begin(kCustomFields), std::end(kCustomFields)), CustomEncode};

const DeltaDescription& DescriptionFor(const entity_state_t& state, int maxClients) {
    if (state.entityType & kEntityBeam)
        return kCustomDelta;
    return state.number >= 1 && state.number <= maxClients ? kPlayerDelta : kEntityDelta;
}

int FieldIndex(const DeltaDescription& d, const char* name) {
    for (int i = 0; i < d.count; ++i)
        if (std::strcmp(d.fields[i].name, name) == 0)
            return i;
    return -1;
}

uint64_t DeltaSendMask(const DeltaDescription& d, const entity_state_t& from, const entity_state_t& to, int viewer) {
    uint64_t send = 0;
    for (int i = 0; i < d.count; ++i)
        if (Differs(d.fields[i], from, to))
            send |= 1ull << i;
    if (d.encode)
        d.encode(&send, from, to, viewer);
    return send;
}

int DeltaBits(const DeltaDescription& d, uint64_t send, bool force) {
    if (send == 0 && !force)
        return 0;
    int bits = 3;
    int last = -1;
    for (int i = 0; i < d.count; ++i) {
        if (send & (1ull << i)) {
            bits += d.fields[i].bits;
            last = i;
        }
    }
    return bits + (last < 0 ? 0 : 8 * (last / 8 + 1));
}

int EntityHeaderBits(int number, int previousNumber, bool remove, bool full) {
    const int step = number - previousNumber;
    int bits = 1;  // remove bit, or in a full update "the next number"
    if (!full || step != 1)
        bits += step >= 1 && step <= 63 ? 1 + 6 : 1 + 11;
    if (!remove)
        bits += full ? 2 : 1;
    return bits;
}

void ClientDelta::Reset() {
    now_.clear();
    received_ = false;
    last_ = UpdateBits();
    total_ = UpdateBits();
    updates_ = 0;
}

const UpdateBits& ClientDelta::Encode(const std::vector<SentEntity>& sent, int viewer, int maxClients) {
    static entity_state_t baseline;  // zero: see the class comment
    const bool full = !received_;
    UpdateBits u;
    u.framing = full ? kFullFramingBits : kDeltaFramingBits;
    next_.clear();
    int previous = 0;
    size_t old = 0;
    auto charge = [&u](bool laser, int bits) { (laser ? u.lasers : u.others) += bits; };
    for (const SentEntity& s : sent) {
        const entity_state_t& to = *s.state;
        // Entities the client had below this one are gone from its view.
        for (; old < now_.size() && now_[old].state.number < to.number; ++old) {
            charge(now_[old].laser, EntityHeaderBits(now_[old].state.number, previous, true, false));
            previous = now_[old].state.number;
        }
        const bool known = old < now_.size() && now_[old].state.number == to.number;
        const entity_state_t& from = known ? now_[old].state : baseline;
        // Most entities of most updates have not changed at all: no field
        // differs, and the game's routines only take fields back then.
        const bool same = known && std::memcmp(&from, &to, sizeof(to)) == 0;
        const DeltaDescription& d = DescriptionFor(to, maxClients);
        const int bits = same ? 0 : DeltaBits(d, DeltaSendMask(d, from, to, viewer), !known);
        if (bits > 0) {
            charge(s.laser, EntityHeaderBits(to.number, previous, false, full) + bits);
            previous = to.number;
        }
        if (known)
            ++old;
        next_.push_back({to, s.laser});
    }
    for (; old < now_.size(); ++old) {
        charge(now_[old].laser, EntityHeaderBits(now_[old].state.number, previous, true, false));
        previous = now_[old].state.number;
    }
    now_.swap(next_);
    received_ = true;
    last_ = u;
    Add(&total_, u);
    ++updates_;
    return last_;
}

}  // namespace host
