// Names of the slots of the engine's function table and of the game
// library's table, in slot order, for call counts, hook records and the
// 'unexpected call' report.
#pragma once

#include <cstddef>

#include "sdk/sdk.h"

namespace host {

// The slot number of an enginefuncs_t or DLL_FUNCTIONS member.
#define HOST_ENGINE_SLOT(member) static_cast<int>(offsetof(enginefuncs_t, member) / sizeof(void*))
#define HOST_DLL_SLOT(member) static_cast<int>(offsetof(DLL_FUNCTIONS, member) / sizeof(void*))

extern const char* const kEngineSlotNames[kEngineFuncCount];
extern const char* const kDllSlotNames[kDllFuncCount];

// Slot number for a name, -1 when there is none.
int EngineSlotOf(const char* name);
int DllSlotOf(const char* name);

// Slot number of a table member given as a member pointer.
template <typename Table, typename F>
int SlotOfMember(F Table::*member) {
    static const Table probe{};
    return static_cast<int>((reinterpret_cast<const char*>(&(probe.*member)) -
                             reinterpret_cast<const char*>(&probe)) / sizeof(void*));
}

// Fills every slot with a stub of the slot's own signature that records an
// unexpected call and returns zero or null.
void FillUnexpectedStubs(enginefuncs_t* table);

}  // namespace host
