/*
 * Gives user message names their ids and reads back the arguments of a captured message. The
 * registry is one vector: registering appends to it, lookups scan it from the front, and the next
 * id follows from its length, so removing a single entry would let an id be given out twice. The
 * argument readers work on a message's own list and share no state with the registry.
 */
#include "user_messages.h"

#include <cstring>

#include "host_consts.h"

namespace host {

int UserMessageRegistry::Register(const char* name, int size) {
    if (!name || !*name || std::strlen(name) > 11)
        return 0;
    // A repeated name returns before the append, so the size given the first time stands and a
    // different one is ignored.
    for (const auto& e : entries_)
        if (e.name == name)
            return e.id;
    // With ids from 64 up, 192 names fit (64 to 255); the next one gets 0 and is not stored.
    int id = kFirstUserMessage + static_cast<int>(entries_.size());
    if (id > 255)
        return 0;
    entries_.push_back({name, id, size});
    return id;
}

int UserMessageRegistry::IdOf(const char* name) const {
    for (const auto& e : entries_)
        if (name && e.name == name)
            return e.id;
    return 0;
}

const char* UserMessageRegistry::NameOf(int id) const {
    for (const auto& e : entries_)
        if (e.id == id)
            return e.name.c_str();
    return nullptr;
}

int UserMessageRegistry::SizeOf(int id) const {
    for (const auto& e : entries_)
        if (e.id == id)
            return e.size;
    return -1;
}

// SizeOf gives -1 both for a variable size and for an unknown id; this tells the two apart.
bool UserMessageRegistry::IsVariableSize(int id) const {
    for (const auto& e : entries_)
        if (e.id == id)
            return e.size == -1;
    return false;
}

int UserMessage::WireSize() const {
    int size = 0;
    for (const auto& a : args) {
        switch (a.kind) {
            case ArgKind::kByte:
            case ArgKind::kChar:
            case ArgKind::kAngle: size += 1; break;
            case ArgKind::kShort:
            case ArgKind::kEntity:
            case ArgKind::kCoord: size += 2; break;
            case ArgKind::kLong: size += 4; break;
            // "abc" counts 4 bytes, an empty string 1.
            case ArgKind::kString: size += static_cast<int>(a.text.size()) + 1; break;
        }
    }
    return size;
}

int UserMessage::Int(size_t i) const {
    return i < args.size() ? args[i].value : 0;
}

std::string UserMessage::String(size_t i) const {
    size_t seen = 0;
    // The kind is tested first, so seen advances on strings alone: for byte, "a", long, "b",
    // String(1) is "b".
    for (const auto& a : args)
        if (a.kind == ArgKind::kString && seen++ == i)
            return a.text;
    return std::string();
}

std::vector<int> UserMessage::Ints() const {
    std::vector<int> values;
    for (const auto& a : args)
        if (a.kind != ArgKind::kString)
            values.push_back(a.value);
    return values;
}

const char* DestName(int dest) {
    switch (dest) {
        case MSG_BROADCAST: return "MSG_BROADCAST";
        case MSG_ONE: return "MSG_ONE";
        case MSG_ALL: return "MSG_ALL";
        case MSG_INIT: return "MSG_INIT";
        case MSG_PVS: return "MSG_PVS";
        case MSG_PAS: return "MSG_PAS";
        case MSG_PVS_R: return "MSG_PVS_R";
        case MSG_PAS_R: return "MSG_PAS_R";
        case MSG_ONE_UNRELIABLE: return "MSG_ONE_UNRELIABLE";
        case MSG_SPEC: return "MSG_SPEC";
        default: return "MSG_?";
    }
}

}  // namespace host
