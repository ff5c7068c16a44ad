// The game library's function table, in the engine's slot order.
#pragma once

#include "engine_types.h"

// The engine and the game library share this table as a plain block of pointers and find a
// function by its position, not its name. Inserting, removing or swapping a member makes calls
// land in the wrong function, and the size check below notices a changed count but not two swapped
// slots.
struct DLL_FUNCTIONS {
    void (*pfnGameInit)(void);
    int (*pfnSpawn)(edict_t* pent);
    void (*pfnThink)(edict_t* pent);
    void (*pfnUse)(edict_t* pentUsed, edict_t* pentOther);
    void (*pfnTouch)(edict_t* pentTouched, edict_t* pentOther);
    void (*pfnBlocked)(edict_t* pentBlocked, edict_t* pentOther);
    void (*pfnKeyValue)(edict_t* pentKeyvalue, KeyValueData* pkvd);
    void (*pfnSave)(edict_t* pent, SAVERESTOREDATA* pSaveData);
    int (*pfnRestore)(edict_t* pent, SAVERESTOREDATA* pSaveData, int globalEntity);
    void (*pfnSetAbsBox)(edict_t* pent);
    void (*pfnSaveWriteFields)(SAVERESTOREDATA*, const char*, void*, TYPEDESCRIPTION*, int);
    void (*pfnSaveReadFields)(SAVERESTOREDATA*, const char*, void*, TYPEDESCRIPTION*, int);
    void (*pfnSaveGlobalState)(SAVERESTOREDATA*);
    void (*pfnRestoreGlobalState)(SAVERESTOREDATA*);
    void (*pfnResetGlobalState)(void);
    // As a parameter the array is a plain pointer: sizeof gives the pointer's size, and the 128
    // bytes are the limit for what the callee writes.
    qboolean (*pfnClientConnect)(edict_t* pEntity, const char* pszName, const char* pszAddress, char szRejectReason[128]);
    void (*pfnClientDisconnect)(edict_t* pEntity);
    void (*pfnClientKill)(edict_t* pEntity);
    void (*pfnClientPutInServer)(edict_t* pEntity);
    void (*pfnClientCommand)(edict_t* pEntity);
    void (*pfnClientUserInfoChanged)(edict_t* pEntity, char* infobuffer);
    void (*pfnServerActivate)(edict_t* pEdictList, int edictCount, int clientMax);
    void (*pfnServerDeactivate)(void);
    void (*pfnPlayerPreThink)(edict_t* pEntity);
    void (*pfnPlayerPostThink)(edict_t* pEntity);
    void (*pfnStartFrame)(void);
    void (*pfnParmsNewLevel)(void);
    void (*pfnParmsChangeLevel)(void);
    const char* (*pfnGetGameDescription)(void);
    void (*pfnPlayerCustomization)(edict_t* pEntity, customization_t* pCustom);
    void (*pfnSpectatorConnect)(edict_t* pEntity);
    void (*pfnSpectatorDisconnect)(edict_t* pEntity);
    void (*pfnSpectatorThink)(edict_t* pEntity);
    void (*pfnSys_Error)(const char* error_string);
    void (*pfnPM_Move)(playermove_s* ppmove, qboolean server);
    void (*pfnPM_Init)(playermove_s* ppmove);
    char (*pfnPM_FindTextureType)(char* name);
    // pvs and pas are outputs: the callee stores the addresses of the visibility sets through
    // them.
    void (*pfnSetupVisibility)(edict_t* pViewEntity, edict_t* pClient, unsigned char** pvs, unsigned char** pas);
    void (*pfnUpdateClientData)(const edict_t* ent, int sendweapons, clientdata_s* cd);
    // A nonzero return puts entity number e, as written to state, into the packet for host; 0
    // leaves it out.
    int (*pfnAddToFullPack)(entity_state_t* state, int e, edict_t* ent, edict_t* host, int hostflags, int player, unsigned char* pSet);
    void (*pfnCreateBaseline)(int player, int eindex, entity_state_t* baseline, edict_t* entity, int playermodelindex, float* player_mins, float* player_maxs);
    void (*pfnRegisterEncoders)(void);
    int (*pfnGetWeaponData)(edict_t* player, weapon_data_s* info);
    void (*pfnCmdStart)(const edict_t* player, const usercmd_s* cmd, unsigned int random_seed);
    void (*pfnCmdEnd)(const edict_t* player);
    // response_buffer_size works both ways: it holds the buffer's capacity on entry and the length
    // of the reply, 0 for none, on return.
    int (*pfnConnectionlessPacket)(const netadr_s* net_from, const char* args, char* response_buffer, int* response_buffer_size);
    int (*pfnGetHullBounds)(int hullnumber, float* mins, float* maxs);
    void (*pfnCreateInstancedBaselines)(void);
    int (*pfnInconsistentFile)(const edict_t* player, const char* filename, char* disconnect_message);
    int (*pfnAllowLagCompensation)(void);
};

// The newer, optional game-library table; the plug-in hooks nothing in it.
struct NEW_DLL_FUNCTIONS {
    void (*pfnOnFreeEntPrivateData)(edict_t* pEnt);
    void (*pfnGameShutdown)(void);
    int (*pfnShouldCollide)(edict_t* pentTouched, edict_t* pentOther);
    void (*pfnCvarValue)(const edict_t* pEnt, const char* value);
    // requestID hands back the number given with the query, so an answer can be matched to its
    // question; pfnCvarValue has no such number.
    void (*pfnCvarValue2)(const edict_t* pEnt, int requestID, const char* cvarName, const char* value);
};

// The older entry point takes this version by value, the newer ones through a pointer.
constexpr int INTERFACE_VERSION = 140;
constexpr int kDllFuncCount = 50;
// Counted in pointers, the check holds for either word size: 200 bytes with 4-byte pointers, 400
// with 8-byte ones.
static_assert(sizeof(DLL_FUNCTIONS) == kDllFuncCount * sizeof(void*), "DLL_FUNCTIONS has 50 slots");
