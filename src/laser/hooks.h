// The hooks the laser subsystem hands to Metamod. Each applies the
// deathmatch gate first and writes a result code on every path.
#pragma once

#include "sdk/sdk.h"

// Game library, before the game.
void StartFrame();                       // switch_poll.cpp
void ClientPutInServer(edict_t* entity); // player_hooks.cpp
void ClientDisconnect(edict_t* entity);  // player_hooks.cpp
void PlayerPostThink(edict_t* entity);   // laser_update.cpp
void ClientCommand(edict_t* entity);     // chat_toggle.cpp

// Game library, after the game.
int AddToFullPack_Post(entity_state_t* state, int e, edict_t* ent, edict_t* host, int hostflags,
                       int player, unsigned char* pSet);  // visibility_filter.cpp

// Engine, before the engine (weapon_watcher.cpp).
void MessageBegin(int msgDest, int msgType, const float* origin, edict_t* entity);
void MessageEnd();
void WriteValue(int value);  // WriteByte, WriteChar, WriteShort and WriteLong

// Engine, after the engine (player_hooks.cpp).
edict_t* CreateFakeClient_Post(const char* netname);
