// What must hold of the plug-in inside the simulated server after every
// event, whatever the server was fed. A broken rule prints what broke and
// after which event, and aborts, so libFuzzer keeps the input.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "laser/player_slot.h"
#include "server.h"

namespace fuzz {

class Invariants {
public:
    explicit Invariants(host::Server& server) : server_(server) {}

    // Every hook wrote a result code; the plug-in made no engine call with
    // a null or foreign entity and no call it has no business making;
    // Metamod has no complaint; every laser entity the plug-in holds is
    // the live entity it created; every active slot holds its live player.
    void AfterEvent(const std::string& event);
    // After a frame in which the switches were polled, no inactive slot
    // holds an entity.
    void AfterPoll(const std::string& event);
    // The game's answer 0 (hidden) is never turned into a 1.
    void CheckPacked(const std::string& event, int gameResult, int result);
    // Every viewer's packing of the last frame: that rule, no beam sent
    // with a scale past 255, and no laser of a player whose laser is off.
    void CheckLastFramePacking(const std::string& event);
    // Detach marks for removal the plug-in's own live entities and nothing
    // else, and leaves the plug-in holding no entity.
    void BeforeDetach();
    void AfterDetach(const std::string& event);

    [[noreturn]] static void Fail(const std::string& event, const std::string& what);

private:
    struct Held {
        const edict_t* entity = nullptr;
        int serial = 0;
    };
    void CheckHeld(const std::string& event, int slot, const char* which, const edict_t* entity, Held& held);

    host::Server& server_;
    Held held_[kSlotCount][2];
    std::vector<bool> markedBefore_;
    std::vector<bool> ownedBefore_;
    size_t errorsSeen_ = 0;
};

}  // namespace fuzz
