// The per-viewer decision for one packed entity: whether a laser entity is
// sent to this client, and where this client's own laser is drawn.
#pragma once

#include "platform/platform.h"
#include "sdk/sdk.h"

// The whole decision for one entity packed for one client, once the
// deathmatch gate and the master switch have passed: returns what the
// AddToFullPack post hook returns and reports the result code to Metamod.
// Hidden: the hook reaches it with a direct call, without the PLT.
EMB_INTERNAL int FilterPackedEntity(entity_state_t* state, int e, edict_t* ent, edict_t* host, int player);
