/*
 * Turns two macro lists of slot names into name tables, compile-time order checks and a set of
 * recording stubs. Each list takes another macro as its argument and applies it to every member,
 * so one edit to a list reaches all its uses. The checks compare each list with the real struct
 * offsets, which lets the lookups treat a position in a name table as a slot number.
 * FillUnexpectedStubs uses the engine list to give every slot a function that reports its own
 * number when called.
 */
#include "slot_names.h"

#include <cstring>
#include <type_traits>

#include "server.h"

namespace host {

// One list of the engine's slots, in table order; each use below turns it
// into a name table, a check of the order, or the stubs.
#define HOST_ENGINE_SLOTS(X) \
    X(pfnPrecacheModel) \
    X(pfnPrecacheSound) \
    X(pfnSetModel) \
    X(pfnModelIndex) \
    X(pfnModelFrames) \
    X(pfnSetSize) \
    X(pfnChangeLevel) \
    X(pfnGetSpawnParms) \
    X(pfnSaveSpawnParms) \
    X(pfnVecToYaw) \
    X(pfnVecToAngles) \
    X(pfnMoveToOrigin) \
    X(pfnChangeYaw) \
    X(pfnChangePitch) \
    X(pfnFindEntityByString) \
    X(pfnGetEntityIllum) \
    X(pfnFindEntityInSphere) \
    X(pfnFindClientInPVS) \
    X(pfnEntitiesInPVS) \
    X(pfnMakeVectors) \
    X(pfnAngleVectors) \
    X(pfnCreateEntity) \
    X(pfnRemoveEntity) \
    X(pfnCreateNamedEntity) \
    X(pfnMakeStatic) \
    X(pfnEntIsOnFloor) \
    X(pfnDropToFloor) \
    X(pfnWalkMove) \
    X(pfnSetOrigin) \
    X(pfnEmitSound) \
    X(pfnEmitAmbientSound) \
    X(pfnTraceLine) \
    X(pfnTraceToss) \
    X(pfnTraceMonsterHull) \
    X(pfnTraceHull) \
    X(pfnTraceModel) \
    X(pfnTraceTexture) \
    X(pfnTraceSphere) \
    X(pfnGetAimVector) \
    X(pfnServerCommand) \
    X(pfnServerExecute) \
    X(pfnClientCommand) \
    X(pfnParticleEffect) \
    X(pfnLightStyle) \
    X(pfnDecalIndex) \
    X(pfnPointContents) \
    X(pfnMessageBegin) \
    X(pfnMessageEnd) \
    X(pfnWriteByte) \
    X(pfnWriteChar) \
    X(pfnWriteShort) \
    X(pfnWriteLong) \
    X(pfnWriteAngle) \
    X(pfnWriteCoord) \
    X(pfnWriteString) \
    X(pfnWriteEntity) \
    X(pfnCVarRegister) \
    X(pfnCVarGetFloat) \
    X(pfnCVarGetString) \
    X(pfnCVarSetFloat) \
    X(pfnCVarSetString) \
    X(pfnAlertMessage) \
    X(pfnEngineFprintf) \
    X(pfnPvAllocEntPrivateData) \
    X(pfnPvEntPrivateData) \
    X(pfnFreeEntPrivateData) \
    X(pfnSzFromIndex) \
    X(pfnAllocString) \
    X(pfnGetVarsOfEnt) \
    X(pfnPEntityOfEntOffset) \
    X(pfnEntOffsetOfPEntity) \
    X(pfnIndexOfEdict) \
    X(pfnPEntityOfEntIndex) \
    X(pfnFindEntityByVars) \
    X(pfnGetModelPtr) \
    X(pfnRegUserMsg) \
    X(pfnAnimationAutomove) \
    X(pfnGetBonePosition) \
    X(pfnFunctionFromName) \
    X(pfnNameForFunction) \
    X(pfnClientPrintf) \
    X(pfnServerPrint) \
    X(pfnCmd_Args) \
    X(pfnCmd_Argv) \
    X(pfnCmd_Argc) \
    X(pfnGetAttachment) \
    X(pfnCRC32_Init) \
    X(pfnCRC32_ProcessBuffer) \
    X(pfnCRC32_ProcessByte) \
    X(pfnCRC32_Final) \
    X(pfnRandomLong) \
    X(pfnRandomFloat) \
    X(pfnSetView) \
    X(pfnTime) \
    X(pfnCrosshairAngle) \
    X(pfnLoadFileForMe) \
    X(pfnFreeFile) \
    X(pfnEndSection) \
    X(pfnCompareFileTime) \
    X(pfnGetGameDir) \
    X(pfnCvar_RegisterVariable) \
    X(pfnFadeClientVolume) \
    X(pfnSetClientMaxspeed) \
    X(pfnCreateFakeClient) \
    X(pfnRunPlayerMove) \
    X(pfnNumberOfEntities) \
    X(pfnGetInfoKeyBuffer) \
    X(pfnInfoKeyValue) \
    X(pfnSetKeyValue) \
    X(pfnSetClientKeyValue) \
    X(pfnIsMapValid) \
    X(pfnStaticDecal) \
    X(pfnPrecacheGeneric) \
    X(pfnGetPlayerUserId) \
    X(pfnBuildSoundMsg) \
    X(pfnIsDedicatedServer) \
    X(pfnCVarGetPointer) \
    X(pfnGetPlayerWONId) \
    X(pfnInfo_RemoveKey) \
    X(pfnGetPhysicsKeyValue) \
    X(pfnSetPhysicsKeyValue) \
    X(pfnGetPhysicsInfoString) \
    X(pfnPrecacheEvent) \
    X(pfnPlaybackEvent) \
    X(pfnSetFatPVS) \
    X(pfnSetFatPAS) \
    X(pfnCheckVisibility) \
    X(pfnDeltaSetField) \
    X(pfnDeltaUnsetField) \
    X(pfnDeltaAddEncoder) \
    X(pfnGetCurrentPlayer) \
    X(pfnCanSkipPlayer) \
    X(pfnDeltaFindField) \
    X(pfnDeltaSetFieldByIndex) \
    X(pfnDeltaUnsetFieldByIndex) \
    X(pfnSetGroupMask) \
    X(pfnCreateInstancedBaseline) \
    X(pfnCvar_DirectSet) \
    X(pfnForceUnmodified) \
    X(pfnGetPlayerStats) \
    X(pfnAddServerCommand) \
    X(pfnVoice_GetClientListening) \
    X(pfnVoice_SetClientListening) \
    X(pfnGetPlayerAuthId) \
    X(pfnSequenceGet) \
    X(pfnSequencePickSentence) \
    X(pfnGetFileSize) \
    X(pfnGetApproxWavePlayLen) \
    X(pfnIsCareerMatch) \
    X(pfnGetLocalizedStringLength) \
    X(pfnRegisterTutorMessageShown) \
    X(pfnGetTimesTutorMessageShown) \
    X(pfnProcessTutorMessageDecayBuffer) \
    X(pfnConstructTutorMessageDecayBuffer) \
    X(pfnResetTutorMessageDecayData) \
    X(pfnQueryClientCvarValue) \
    X(pfnQueryClientCvarValue2) \
    /* end */

#define HOST_DLL_SLOTS(X) \
    X(pfnGameInit) \
    X(pfnSpawn) \
    X(pfnThink) \
    X(pfnUse) \
    X(pfnTouch) \
    X(pfnBlocked) \
    X(pfnKeyValue) \
    X(pfnSave) \
    X(pfnRestore) \
    X(pfnSetAbsBox) \
    X(pfnSaveWriteFields) \
    X(pfnSaveReadFields) \
    X(pfnSaveGlobalState) \
    X(pfnRestoreGlobalState) \
    X(pfnResetGlobalState) \
    X(pfnClientConnect) \
    X(pfnClientDisconnect) \
    X(pfnClientKill) \
    X(pfnClientPutInServer) \
    X(pfnClientCommand) \
    X(pfnClientUserInfoChanged) \
    X(pfnServerActivate) \
    X(pfnServerDeactivate) \
    X(pfnPlayerPreThink) \
    X(pfnPlayerPostThink) \
    X(pfnStartFrame) \
    X(pfnParmsNewLevel) \
    X(pfnParmsChangeLevel) \
    X(pfnGetGameDescription) \
    X(pfnPlayerCustomization) \
    X(pfnSpectatorConnect) \
    X(pfnSpectatorDisconnect) \
    X(pfnSpectatorThink) \
    X(pfnSys_Error) \
    X(pfnPM_Move) \
    X(pfnPM_Init) \
    X(pfnPM_FindTextureType) \
    X(pfnSetupVisibility) \
    X(pfnUpdateClientData) \
    X(pfnAddToFullPack) \
    X(pfnCreateBaseline) \
    X(pfnRegisterEncoders) \
    X(pfnGetWeaponData) \
    X(pfnCmdStart) \
    X(pfnCmdEnd) \
    X(pfnConnectionlessPacket) \
    X(pfnGetHullBounds) \
    X(pfnCreateInstancedBaselines) \
    X(pfnInconsistentFile) \
    X(pfnAllowLagCompensation) \
    /* end */

#define HOST_NAME_OF(member) #member,
// The macro turns each member into its quoted name, so the array index is the slot number. A list
// that was too short would leave null pointers at the end, which the lookups would hand to strcmp;
// the count checks below rule that out.
const char* const kEngineSlotNames[kEngineFuncCount] = {HOST_ENGINE_SLOTS(HOST_NAME_OF)};
const char* const kDllSlotNames[kDllFuncCount] = {HOST_DLL_SLOTS(HOST_NAME_OF)};

namespace {

// The lists must follow the tables' member order, or names would be
// reported against the wrong slots.
#define HOST_ENGINE_INDEX_OF(member) HOST_ENGINE_SLOT(member),
#define HOST_DLL_INDEX_OF(member) HOST_DLL_SLOT(member),
// Holds the slot computed from each member's offset, in the order listed. A correct list therefore
// reads 0, 1, 2 and so on. The array takes its size from the list, not from the table, so that its
// length can be checked too.
constexpr int kEngineListed[] = {HOST_ENGINE_SLOTS(HOST_ENGINE_INDEX_OF)};
constexpr int kDllListed[] = {HOST_DLL_SLOTS(HOST_DLL_INDEX_OF)};

// Each entry must equal its own position. If pfnGameInit and pfnSpawn changed places, the game
// list would begin 1, 0 and the test would fail at i = 0. Being constexpr, it runs while compiling
// and costs nothing at run time.
template <size_t N>
constexpr bool InSlotOrder(const int (&listed)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (listed[i] != static_cast<int>(i))
            return false;
    return true;
}
// The count needs its own check: a list that merely lacks its last members still reads 0, 1, 2 in
// order and would pass InSlotOrder.
static_assert(sizeof(kEngineListed) / sizeof(int) == kEngineFuncCount, "every engine slot listed");
static_assert(sizeof(kDllListed) / sizeof(int) == kDllFuncCount, "every game slot listed");
// The order needs its own check as well, since two swapped names leave the count unchanged.
static_assert(InSlotOrder(kEngineListed), "engine slot list in table order");
static_assert(InSlotOrder(kDllListed), "game slot list in table order");

// Declared without a body, so only the function pointer types matched by the two specialisations
// below can be used. A table member of any other type stops the build.
template <int Slot, typename F>
struct Stub;

// A plain function pointer cannot carry data, so the slot number is part of the type. Two slots
// with the same signature thus still get separate Call functions, each knowing its own number.
template <int Slot, typename R, typename... A>
struct Stub<Slot, R (*)(A...)> {
    static R Call(A...) {
        RecordUnexpectedEngineCall(Slot);
        // R() is the zero value of the return type: 0 for an int, 0.0 for a float, null for a
        // pointer. A slot that returns void only records the call.
        if constexpr (!std::is_void_v<R>)
            return R();
    }
};

// Functions with a trailing ellipsis, such as pfnAlertMessage, have a different type that the form
// above does not match. The extra arguments are accepted and never read.
template <int Slot, typename R, typename... A>
struct Stub<Slot, R (*)(A..., ...)> {
    static R Call(A..., ...) {
        RecordUnexpectedEngineCall(Slot);
        if constexpr (!std::is_void_v<R>)
            return R();
    }
};

}  // namespace

// Overwrites every listed slot, whatever it held, so real implementations must be put into the
// table after this call. The table pointer must not be null.
void FillUnexpectedStubs(enginefuncs_t* table) {
// The stub's signature comes from the member's own declaration through decltype, so the assignment
// needs no cast and follows the header if a signature changes.
#define HOST_INSTALL_STUB(member) \
    table->member = &Stub<HOST_ENGINE_SLOT(member), decltype(enginefuncs_t::member)>::Call;
    HOST_ENGINE_SLOTS(HOST_INSTALL_STUB)
#undef HOST_INSTALL_STUB
}

// Compares the full name, case included, from slot 0 upwards: "pfnModelIndex" gives 3. The null
// test comes before strcmp, so a null name falls through to -1.
int EngineSlotOf(const char* name) {
    for (int i = 0; i < kEngineFuncCount; ++i)
        if (name && std::strcmp(kEngineSlotNames[i], name) == 0)
            return i;
    return -1;
}

// Separate from the engine lookup because the tables share some names: "pfnClientCommand" is slot
// 19 here and slot 41 in the engine's table.
int DllSlotOf(const char* name) {
    for (int i = 0; i < kDllFuncCount; ++i)
        if (name && std::strcmp(kDllSlotNames[i], name) == 0)
            return i;
    return -1;
}

}  // namespace host
