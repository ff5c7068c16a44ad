// The slots' side of the remembered choices (config/player_memory.h): with
// emberline_remember on, a player's laser permission and view choice are
// taken from the table when he joins, after the join's defaults, and put
// into it when he leaves and when the map ends; at the map's end and at
// unload the players file is written. Nothing here runs in a per-frame path.
#pragma once

#include "laser/player_slot.h"

// At a human's join (ClientPutInServer), after PutInServer.
void ApplyRememberedChoice(PlayerSlot& slot);

// At a leave, before Disconnect.
void RecordChoice(const PlayerSlot& slot);

// At a map's end and at unload: the file read if it changed, every player
// in the server recorded on top, and the table written when it changed.
void RememberPlayersAndSave();
