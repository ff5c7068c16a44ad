// A tiny plug-in compiled into the host's own tests and handed to the
// server in-process, so the host's Metamod behaviour can be checked without
// depending on what the real plug-in does. Each hook does what the test
// asked of it and remembers what it saw.
#pragma once

#include <vector>

#include "sdk/sdk.h"
#include "server.h"

namespace standin {

struct Behaviour {
    // What each hook writes into mres; MRES_UNSET writes nothing.
    META_RES clientCommandPre = MRES_IGNORED;
    META_RES spawnPre = MRES_IGNORED;
    int spawnPreReturn = 0;
    META_RES startFramePre = MRES_IGNORED;
    META_RES packPost = MRES_IGNORED;
    int packPostReturn = 0;
    META_RES messageBeginPre = MRES_IGNORED;
    META_RES fakeClientPost = MRES_IGNORED;
    META_RES setAbsBoxPre = MRES_IGNORED;
    // PlayerPostThink, after writing its result, puts the player where he
    // is (pfnSetOrigin through the plug-in's own table), which links him.
    bool relinkInThink = false;
    // Register a cvar at attach (through the table Metamod handed over).
    bool registerCvar = true;
    // Which getters Meta_Attach names.
    bool nameEngineGetters = true;
};

struct Seen {
    int packOrigRet = -1;           // *(int*)orig_ret in the last pack post hook
    bool packOrigRetNull = false;
    edict_t* fakeClientOrigRet = nullptr;
    int messageBeginCalls = 0;
    int setAbsBoxCalls = 0;
    int dllVersionAsked = 0;
    int engineVersionAsked = 0;
    META_RES mresAtHookEntry = MRES_HANDLED;  // mres as found when the last hook began
    // PlayerPostThink pre hooks by player index, StartFrame as 0, in order.
    std::vector<int> thinkOrder;
};

Behaviour& behaviour();
Seen& seen();
cvar_t& cvar();                  // the plug-in's own record of "standin_switch"
const enginefuncs_t& engine();   // the plug-in's copy of the engine table
host::PluginExports Exports();
// Resets behaviour and records.
void Reset();

}  // namespace standin
