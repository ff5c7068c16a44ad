// The per-viewer decision for one packed entity: whether a laser entity is
// sent to this client, and where this client's own laser is drawn.
#pragma once

#include "sdk/sdk.h"

// The whole decision for one entity packed for one client, once the
// deathmatch gate and the master switch have passed: returns what the
// AddToFullPack post hook returns and reports the result code to Metamod.
int FilterPackedEntity(entity_state_t* state, int e, edict_t* ent, edict_t* host, int player);
