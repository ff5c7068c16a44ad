// The per-viewer decision for one packed entity: whether a laser entity is
// sent to this client, and where this client's own laser is drawn.
#pragma once

#include "sdk/sdk.h"

// The whole decision of the AddToFullPack post hook once the deathmatch gate
// and the master switch have passed: returns what the hook returns and
// reports the result code to Metamod. Of the hook's arguments it reads state,
// e, ent, host and player.
int FilterPackedEntity(entity_state_t* state, int e, edict_t* ent, edict_t* host, int player);
