// What a client receives of its packed entities, and what that costs on the
// wire. The engine sends each entity_state_t through the delta description
// of the entity's kind (the mod's delta.lst): ordinary entities, players and
// custom entities (beams). A field goes out only when it differs from the
// state the client received last for that entity number, in the field's
// fixed number of bits; a float is multiplied and cut to a whole number
// first, and the client divides again.
//   float drawn = host::ReceivedScale(packed.state);  // 44 for a beam packed at 300
//   const host::UpdateBits& u = server.client_bytes(viewer);  // u.lasers: bits of our entities
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sdk/sdk.h"

namespace host {

// --- one float field ---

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

// --- the delta descriptions ---

// How the engine compares a field with the last one sent: a byte, a short,
// or the four bytes of an int or float as they are (so -0.0 differs from 0).
enum class DeltaWidth : uint8_t { kByte = 1, kShort = 2, kWord = 4 };

struct DeltaField {
    const char* name;   // as delta.lst writes it: "origin[0]", "rendercolor.r"
    uint16_t offset;    // in entity_state_t
    DeltaWidth width;
    uint8_t bits;       // on the wire, a sign bit included
    float multiplier;   // 1 for integers
};

// The game's conditional encode routine of a description: it may take back
// or add fields after the engine has marked the changed ones (bit i of
// `send` is field i). `viewer` is the entity number of the receiving client.
using DeltaEncode = void (*)(uint64_t* send, const entity_state_t& from, const entity_state_t& to, int viewer);

struct DeltaDescription {
    const char* name;   // entity_state_t, entity_state_player_t, custom_entity_state_t
    const DeltaField* fields;
    int count;          // at most 64: the mask is at most 8 bytes
    DeltaEncode encode;
};

// The stock descriptions and the game's routines beside them
// (Entity_Encode, Player_Encode, Custom_Encode).
extern const DeltaDescription kEntityDelta;
extern const DeltaDescription kPlayerDelta;
extern const DeltaDescription kCustomDelta;

// The description the engine picks for a state: custom for a beam
// (entityType has the beam bit), players' for entity numbers 1 to
// maxClients, the ordinary one otherwise.
const DeltaDescription& DescriptionFor(const entity_state_t& state, int maxClients);

// The index of a field by its name, -1 when the description has none.
int FieldIndex(const DeltaDescription& d, const char* name);

// The fields the engine writes for `to` against `from` for this viewer: the
// changed ones, then the game's routine applied.
uint64_t DeltaSendMask(const DeltaDescription& d, const entity_state_t& from, const entity_state_t& to, int viewer);

// The bits of one delta as DELTA_WriteDelta writes it for that mask: the
// mask's byte count in 3 bits, the mask bytes up to the last field sent, the
// fields. Nothing at all (0) when the mask is empty and the delta not forced
// (an unchanged entity costs no header either).
int DeltaBits(const DeltaDescription& d, uint64_t send, bool force);

// The bits of an entity's header in a packet: in a delta update the remove
// bit, then the number as a 6-bit step from the last number written or, when
// the step is not 1 to 63, as an absolute 11-bit number; in a full update a
// step of 1 is a single bit. A kept entity adds its "custom" bit, and in a
// full update the bit that says no earlier entity of the packet serves as
// its baseline.
int EntityHeaderBits(int number, int previousNumber, bool remove, bool full);

// --- one client's updates ---

// The bits of one update, split by whose entities they carry.
struct UpdateBits {
    int framing = 0;  // the message: its type, entity count, delta sequence, end marker
    int lasers = 0;   // headers, masks and fields of the plug-in's entities
    int others = 0;   // those of every other entity
    int bits() const { return framing + lasers + others; }
    int bytes() const { return (bits() + 7) / 8; }
    double laser_bytes() const { return lasers / 8.0; }
    double other_bytes() const { return others / 8.0; }
};

// One entity of an update: its packed state and whether the plug-in made it.
struct SentEntity {
    const entity_state_t* state;
    bool laser;
};

// What one client received: the packet entities of its last update, against
// which the next one is encoded (the engine keeps them in the client's frame
// and the client acknowledges every update here). A new entity number is sent
// whole against its baseline; the engine's baselines were made when the map
// activated, and the entities the plug-in creates come later, so theirs is
// a zero state, as is every baseline here.
class ClientDelta {
public:
    // Nothing received: the next update is a full one (a new connection, a
    // new map).
    void Reset();
    // Encodes one update of `sent` (in entity number order) for the client
    // whose entity number is `viewer`, remembers it as received and returns
    // its size. Allocates nothing once the largest update has been seen.
    const UpdateBits& Encode(const std::vector<SentEntity>& sent, int viewer, int maxClients);

    const UpdateBits& last() const { return last_; }
    // Sums over every update since the last Reset, and their number.
    const UpdateBits& total() const { return total_; }
    int updates() const { return updates_; }
    bool has_received() const { return received_; }

private:
    struct Received {
        entity_state_t state;
        bool laser;
    };
    std::vector<Received> now_;
    std::vector<Received> next_;
    bool received_ = false;
    UpdateBits last_;
    UpdateBits total_;
    int updates_ = 0;
};

}  // namespace host
