// The players an admin's command names: "#userid", an exact name (case
// ignored) or "@all", among the players the plug-in serves (active slots).
#pragma once

#include "laser/player_slot.h"

struct PlayerChoice {
    enum Kind {
        kOne,        // `slot` is the one player named
        kAll,        // "@all": every active slot
        kBadUserid,  // "#" without a whole positive number after it
        kNoUserid,   // no player has that userid
        kNoName,     // nobody has that name
        kAmbiguous,  // `matches` players have that name
    };
    Kind kind = kNoName;
    PlayerSlot* slot = nullptr;
    int matches = 0;
};

PlayerChoice ChoosePlayers(const char* who);

// The player's name as the engine keeps it ("" when none).
const char* PlayerName(const PlayerSlot& slot);
