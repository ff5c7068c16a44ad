// The engine's side of user messages: one message at a time, recorded as
// sent and delivered to the clients its destination names.
#include <cmath>

#include "engine.h"
#include "host_consts.h"

namespace host {

void Engine::MessageBegin(int dest, int type, const float* origin, edict_t* ed) {
    if (messageOpen_)
        RecordError("MessageBegin: New message started when msg '" + std::to_string(building_.type) +
                    "' has not been sent yet");
    if ((dest == MSG_ONE || dest == MSG_ONE_UNRELIABLE) && !ed)
        RecordError("MessageBegin: MSG_ONE with no target set");
    building_ = UserMessage();
    building_.dest = dest;
    building_.type = type;
    const char* name = userMessages_.NameOf(type);
    building_.name = name ? name : "svc_" + std::to_string(type);
    building_.hasOrigin = origin != nullptr;
    if (origin)
        building_.origin = Vector(origin);
    building_.entity = ed ? edicts_.IndexOf(ed) : -1;
    messageOpen_ = true;
}

void Engine::MessageWrite(ArgKind kind, int value, float number, const char* text) {
    if (!messageOpen_) {
        RecordError("MessageWrite: called with no message started");
        return;
    }
    MessageArg arg;
    arg.kind = kind;
    arg.written = value;
    arg.number = number;
    switch (kind) {
        case ArgKind::kByte: arg.value = static_cast<unsigned char>(value); break;
        case ArgKind::kChar: arg.value = static_cast<signed char>(value); break;
        case ArgKind::kShort: arg.value = static_cast<int16_t>(value); break;
        case ArgKind::kEntity: arg.value = static_cast<int16_t>(value); break;
        case ArgKind::kLong: arg.value = value; break;
        // What a client reads back: a byte of 256ths of a turn, eighths of
        // a unit in a short.
        case ArgKind::kAngle: arg.value = static_cast<int>(number * 256.0f / 360.0f) & 255; break;
        case ArgKind::kCoord: arg.value = static_cast<int16_t>(static_cast<int>(number * 8.0f)); break;
        case ArgKind::kString: arg.text = text ? text : ""; break;
    }
    building_.args.push_back(std::move(arg));
}

void Engine::MessageEnd() {
    if (!messageOpen_) {
        RecordError("MessageEnd: called with no message started");
        return;
    }
    messageOpen_ = false;
    // A real engine ends the map here (Host_Error); the host records the
    // fault, drops the message and goes on so that the test can look.
    if (userMessages_.IsVariableSize(building_.type) && building_.WireSize() > kMaxUserMessageData) {
        RecordError("MESSAGE_END: Refusing to send user message " + building_.name + " of " +
                    std::to_string(building_.WireSize()) + " bytes to client, user message size limit is " +
                    std::to_string(kMaxUserMessageData) + " bytes");
        return;
    }
    sent_.push_back(building_);
    Deliver(sent_.back());
}

void Engine::Deliver(const UserMessage& m) {
    switch (m.dest) {
        case MSG_ONE:
        case MSG_ONE_UNRELIABLE:
            // Recorded for bots too, although a real engine drops what is
            // sent to a fake client: tests can then see that none was sent.
            if (m.entity >= 1 && m.entity <= maxClients() && clients_[m.entity].connected)
                clients_[m.entity].inbox.push_back(m);
            break;
        case MSG_INIT:
            break;  // part of the sign-on data, not sent to anyone now
        case MSG_SPEC:
            for (int i = 1; i <= maxClients(); ++i)
                if (clients_[i].connected && clients_[i].proxy)
                    clients_[i].inbox.push_back(m);
            break;
        default:
            for (int i = 1; i <= maxClients(); ++i)
                if (clients_[i].connected)
                    clients_[i].inbox.push_back(m);
            break;
    }
}

void Engine::ClearMessages() {
    sent_.clear();
    for (auto& c : clients_)
        c.inbox.clear();
}

}  // namespace host
