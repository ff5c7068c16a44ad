// The map hooks of the mod detection: alliances and capture-the-flag come
// from the map's key/values; the handler is renewed at every map end.
#pragma once

#include "sdk/sdk.h"

void KeyValue(edict_t* entity, KeyValueData* data);
void ServerDeactivate();
