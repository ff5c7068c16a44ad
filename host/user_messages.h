// User messages: the engine's registry of names and ids, and the messages
// the server sent, decoded as a client would read them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/sdk.h"

namespace host {

class UserMessageRegistry {
public:
    // The engine's pfnRegUserMsg: ids from 64 up; a known name keeps its id.
    // 0 when the name is empty, too long or the ids are used up.
    int Register(const char* name, int size);
    int IdOf(const char* name) const;           // 0 when unknown
    const char* NameOf(int id) const;           // null when unknown
    int SizeOf(int id) const;                   // -1 variable or unknown
    bool IsVariableSize(int id) const;          // registered with size -1
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        std::string name;
        int id;
        int size;
    };
    std::vector<Entry> entries_;
};

enum class ArgKind : uint8_t { kByte, kChar, kShort, kLong, kAngle, kCoord, kString, kEntity };

struct MessageArg {
    ArgKind kind;
    int value = 0;       // integer kinds: as the client reads it (byte 0-255, ...)
    int written = 0;     // integer kinds: as passed to the engine
    float number = 0.f;  // angle and coord: as passed to the engine
    std::string text;    // string
};

struct UserMessage {
    int dest = 0;
    int type = 0;
    std::string name;         // registered name, or "svc_<n>" for engine ids
    bool hasOrigin = false;
    Vector origin;
    int entity = -1;          // index of the edict argument, -1 for none
    std::vector<MessageArg> args;

    // The integer value (client's reading) of argument i; 0 past the end.
    int Int(size_t i) const;
    // The i-th string argument counted among strings only; "" when none.
    std::string String(size_t i = 0) const;
    // Every argument's integer value, strings skipped.
    std::vector<int> Ints() const;
    // Bytes of data on the wire: byte, char and angle 1, short, entity and
    // coord 2, long 4, a string its length and its terminator.
    int WireSize() const;
};

const char* DestName(int dest);

}  // namespace host
