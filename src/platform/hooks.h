// Every hook the plug-in hands to Metamod, with the file that holds its
// body; plugin/hook_tables.cpp puts them into the four tables. Each applies
// the deathmatch gate first and writes a result code on every path.
// (Declared down here, below every folder, so that each defining file can
// include it.)
#pragma once

#include "sdk/sdk.h"

// Game library, before the game.
int Spawn(edict_t* entity);                          // plugin/spawn.cpp
void KeyValue(edict_t* entity, KeyValueData* data);  // mods/map_detection.cpp
void ServerDeactivate();                             // mods/map_detection.cpp
void ClientPutInServer(edict_t* entity);             // laser/client_connection.cpp
void ClientDisconnect(edict_t* entity);              // laser/client_connection.cpp
void ClientCommand(edict_t* entity);                 // laser/client_command.cpp
void PlayerPostThink(edict_t* entity);               // laser/player_post_think.cpp
void StartFrame();                                   // laser/start_frame.cpp

// Game library, after the game (laser/visibility_hook.cpp).
int AddToFullPack_Post(entity_state_t* state, int e, edict_t* ent, edict_t* host, int hostflags,
                       int player, unsigned char* pSet);

// Engine, before the engine (laser/weapon_watcher.cpp).
void MessageBegin(int msgDest, int msgType, const float* origin, edict_t* entity);
void MessageEnd();
void WriteValue(int value);  // WriteByte, WriteChar, WriteShort and WriteLong

// Engine, after the engine (laser/client_connection.cpp).
edict_t* CreateFakeClient_Post(const char* netname);
