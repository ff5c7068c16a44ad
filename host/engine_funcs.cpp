// The engine functions behind the table: thin C entry points that count the
// call and hand over to the current server's Engine.
#include <cstdarg>
#include <cstring>

#include "engine.h"
#include "server.h"
#include "vector_math.h"

namespace host {

namespace engine_api {

// The table holds plain C function pointers with no object behind them, so the engine is looked up
// on each call. Tick runs first, which counts calls that then fail or return early too.
Engine& E(int slot) {
    Engine& e = CurrentEngine();
    e.Tick(slot);
    return e;
}

// Declares the local eng, so it goes first in an entry point and appears once. The member named
// must be the one BuildTable installs the function in, or the call is counted under another slot.
// The cast to void quiets the unused-variable warning where eng is not needed, as in GetVarsOfEnt.
#define TICK(member)                       \
    Engine& eng = E(HOST_ENGINE_SLOT(member)); \
    (void)eng

int PrecacheModel(const char* s) {
    TICK(pfnPrecacheModel);
    return eng.PrecacheModel(s);
}

void SetModel(edict_t* e, const char* m) {
    TICK(pfnSetModel);
    // A real engine reads through the entity at once.
    if (!e)
        eng.RecordError("SetModel: null entity");
    // A null entity still goes on to the engine, whose own check returns without a change; the
    // recorded error is the only trace of the call. SetSize and SetOrigin work the same way.
    eng.SetModel(e, m);
}

int ModelIndex(const char* m) {
    TICK(pfnModelIndex);
    // A null or empty name gives 0 without an error. Any other name that is not precached gives 0
    // too, but is recorded.
    if (!m || !*m)
        return 0;
    int index = eng.FindPrecached(m, "SV_ModelIndex");
    if (!index)
        eng.RecordError(std::string("SV_ModelIndex: model ") + m + " not precached");
    return index;
}

void SetSize(edict_t* e, const float* mins, const float* maxs) {
    TICK(pfnSetSize);
    if (!e)
        eng.RecordError("SetSize: null entity");
    eng.SetSize(e, mins, maxs);
}

// The result goes to the shared globals v_forward, v_right and v_up, so a later call overwrites
// it; a caller that needs the vectors longer must copy them.
void MakeVectors(const float* angles) {
    TICK(pfnMakeVectors);
    globalvars_t& g = eng.globals();
    AngleVectors(angles, g.v_forward, g.v_right, g.v_up);
}

edict_t* CreateNamedEntity(string_t className) {
    TICK(pfnCreateNamedEntity);
    return eng.CreateNamedEntity(className);
}

void RemoveEntity(edict_t* e) {
    TICK(pfnRemoveEntity);
    eng.RemoveEntity(e);
}

edict_t* FindEntityByString(edict_t* start, const char* field, const char* value) {
    TICK(pfnFindEntityByString);
    return eng.FindEntityByString(start, field, value);
}

void SetOrigin(edict_t* e, const float* origin) {
    TICK(pfnSetOrigin);
    if (!e)
        eng.RecordError("SetOrigin: null entity");
    eng.SetOrigin(e, origin);
}

void TraceLine(const float* v1, const float* v2, int noMonsters, edict_t* skip, TraceResult* tr) {
    TICK(pfnTraceLine);
    // With a null argument neither the result nor the trace globals are written, so both still
    // hold what an earlier trace left there.
    if (!v1 || !v2 || !tr) {
        eng.RecordError("TraceLine: null argument");
        return;
    }
    TraceQuery q;
    q.start = Vector(v1);
    q.end = Vector(v2);
    q.noMonsters = noMonsters;
    q.skip = skip;
    *tr = eng.world().Trace(eng.edicts(), q);
    // The result is also copied to the globals, where game code can read the last trace without a
    // TraceResult of its own. The integer flags become floats because the globals hold them so.
    globalvars_t& g = eng.globals();
    g.trace_allsolid = static_cast<float>(tr->fAllSolid);
    g.trace_startsolid = static_cast<float>(tr->fStartSolid);
    g.trace_fraction = tr->flFraction;
    g.trace_endpos = tr->vecEndPos;
    g.trace_plane_normal = tr->vecPlaneNormal;
    // When nothing was hit, the global names the world instead of null, while tr->pHit stays null.
    // Code that moves from one to the other must change its test.
    g.trace_ent = tr->pHit ? tr->pHit : eng.edicts().At(0);
    g.trace_inopen = static_cast<float>(tr->fInOpen);
    g.trace_inwater = static_cast<float>(tr->fInWater);
}

int PointContents(const float* v) {
    TICK(pfnPointContents);
    return v ? eng.world().PointContents(v) : CONTENTS_EMPTY;
}

// One message is built at a time, in state the engine owns: begin, then the writes in the order
// the client reads them, then end. Beginning again before the end records an error and discards
// the unfinished message.
void MessageBegin(int dest, int type, const float* origin, edict_t* ed) {
    TICK(pfnMessageBegin);
    eng.MessageBegin(dest, type, origin, ed);
}

void MessageEnd() {
    TICK(pfnMessageEnd);
    eng.MessageEnd();
}

// MessageWrite keeps the number as passed beside the narrowed one: 300 is stored as written 300
// and value 44.
void WriteByte(int v) {
    TICK(pfnWriteByte);
    eng.MessageWrite(ArgKind::kByte, v, 0.0f, nullptr);
}

// The value is narrowed to a signed byte, so 200 reads back as -56.
void WriteChar(int v) {
    TICK(pfnWriteChar);
    eng.MessageWrite(ArgKind::kChar, v, 0.0f, nullptr);
}

void WriteShort(int v) {
    TICK(pfnWriteShort);
    eng.MessageWrite(ArgKind::kShort, v, 0.0f, nullptr);
}

void WriteLong(int v) {
    TICK(pfnWriteLong);
    eng.MessageWrite(ArgKind::kLong, v, 0.0f, nullptr);
}

// The angle becomes a byte of 256ths of a turn: 90 degrees gives 64, and -90 gives 192 after the
// mask.
void WriteAngle(float v) {
    TICK(pfnWriteAngle);
    eng.MessageWrite(ArgKind::kAngle, 0, v, nullptr);
}

// The coordinate is kept in eighths of a unit, cut toward zero: 100.3 becomes 802, which is
// 100.25. The largest value a short can hold this way is 4095.875.
void WriteCoord(float v) {
    TICK(pfnWriteCoord);
    eng.MessageWrite(ArgKind::kCoord, 0, v, nullptr);
}

// A null string is recorded as an empty one.
void WriteString(const char* s) {
    TICK(pfnWriteString);
    eng.MessageWrite(ArgKind::kString, 0, 0.0f, s);
}

// Takes an entity index, not an edict pointer or a byte offset; the index is narrowed to a short.
void WriteEntity(int v) {
    TICK(pfnWriteEntity);
    eng.MessageWrite(ArgKind::kEntity, v, 0.0f, nullptr);
}

// The engine links the caller's record itself (the game's registration;
// plug-ins register through Metamod's copy).
void CVarRegister(cvar_t* cvar) {
    TICK(pfnCVarRegister);
    if (!cvar)
        return;
    // A refused record is only reported on the console, because the call returns nothing the
    // caller could test.
    if (!eng.cvars().Link(cvar))
        eng.logs().AddConsole(std::string("Can't register variable ") + (cvar->name ? cvar->name : "") +
                              ", already defined\n");
}

float CVarGetFloat(const char* name) {
    TICK(pfnCVarGetFloat);
    // The three getters check for a missing variable before they read it. The setters report a
    // missing one themselves, from the result of the write.
    eng.WarnIfMissingCvar(name);
    return eng.cvars().GetFloat(name);
}

const char* CVarGetString(const char* name) {
    TICK(pfnCVarGetString);
    eng.WarnIfMissingCvar(name);
    return eng.cvars().GetString(name);
}

void CVarSetFloat(const char* name, float value) {
    TICK(pfnCVarSetFloat);
    if (!eng.cvars().SetFloat(name, value))
        eng.logs().AddConsole(std::string("Cvar_SetValue: variable ") + (name ? name : "") + " not found\n");
}

void CVarSetString(const char* name, const char* value) {
    TICK(pfnCVarSetString);
    if (!eng.cvars().Set(name, value))
        eng.logs().AddConsole(std::string("Cvar_Set: variable ") + (name ? name : "") + " not found\n");
}

cvar_t* CVarGetPointer(const char* name) {
    TICK(pfnCVarGetPointer);
    eng.WarnIfMissingCvar(name);
    return eng.cvars().Find(name);
}

void AlertMessage(ALERT_TYPE level, const char* format, ...) {
    TICK(pfnAlertMessage);
    va_list args;
    va_start(args, format);
    // The text is formatted here, between va_start and va_end, because the argument list cannot be
    // used after this function returns.
    eng.logs().AddAlert(level, FormatV(format, args));
    va_end(args);
}

int AllocString(const char* s) {
    TICK(pfnAllocString);
    return eng.Alloc(s);
}

const char* SzFromIndex(int s) {
    TICK(pfnSzFromIndex);
    return eng.Str(s);
}

entvars_t* GetVarsOfEnt(edict_t* e) {
    TICK(pfnGetVarsOfEnt);
    // The pointer leads into the edict itself, so writes through it change the entity directly.
    return e ? &e->v : nullptr;
}

edict_t* PEntityOfEntOffset(int offset) {
    TICK(pfnPEntityOfEntOffset);
    // The offset counts bytes, not entities, hence the char pointer: entity 3 lies at 3 *
    // sizeof(edict_t), and offset 0 is the world. This is the reverse of EntOffsetOfPEntity.
    return reinterpret_cast<edict_t*>(reinterpret_cast<char*>(eng.edicts().base()) + offset);
}

int EntOffsetOfPEntity(const edict_t* e) {
    TICK(pfnEntOffsetOfPEntity);
    if (!e)
        eng.RecordError("EntOffsetOfPEntity: null entity");
    // A byte offset from the start of the array, as the engine computes it.
    return static_cast<int>(reinterpret_cast<uintptr_t>(e) - reinterpret_cast<uintptr_t>(eng.edicts().base()));
}

int IndexOfEdict(const edict_t* e) {
    TICK(pfnIndexOfEdict);
    // Null gives 0 without an error, and so does the world, so a caller cannot tell the two apart
    // by the result. A pointer outside the array gives 0 as well, but is recorded.
    if (!e)
        return 0;
    int index = eng.edicts().IndexOf(e);
    if (index < 0) {
        eng.RecordError("IndexOfEdict: bad entity");
        return 0;
    }
    return index;
}

edict_t* PEntityOfEntIndex(int index) {
    TICK(pfnPEntityOfEntIndex);
    edict_t* e = eng.edicts().At(index);
    if (!e || e->free)
        return nullptr;
    // Player slots are returned even before the game gives them private data; other entities need
    // it. With 32 clients, index 5 without private data is returned and index 40 is not.
    if (!e->pvPrivateData && index > eng.maxClients())
        return nullptr;
    return e;
}

edict_t* FindEntityByVars(entvars_t* vars) {
    TICK(pfnFindEntityByVars);
    // No search is made: the answer is the back pointer stored in the variables, so it is only as
    // good as what was set there.
    return vars ? vars->pContainingEntity : nullptr;
}

int RegUserMsg(const char* name, int size) {
    TICK(pfnRegUserMsg);
    return eng.user_messages().Register(name, size);
}

void ServerPrint(const char* text) {
    TICK(pfnServerPrint);
    eng.logs().AddConsole(text ? text : "");
}

const char* Cmd_Args() {
    TICK(pfnCmd_Args);
    return eng.command().Args();
}

const char* Cmd_Argv(int index) {
    TICK(pfnCmd_Argv);
    return eng.command().Argv(index);
}

int Cmd_Argc() {
    TICK(pfnCmd_Argc);
    return eng.command().Argc();
}

float Time() {
    TICK(pfnTime);
    return eng.globals().time;
}

void GetGameDir(char* out) {
    TICK(pfnGetGameDir);
    if (!out)
        return;
    // The engine's call takes no size; the plug-in's buffer holds 256.
    size_t n = eng.game_dir().size();
    // One byte is kept for the terminator, which memcpy does not add: a directory name of 300
    // characters is cut to 255, and out[255] becomes zero.
    if (n > 255)
        n = 255;
    std::memcpy(out, eng.game_dir().data(), n);
    out[n] = '\0';
}

edict_t* CreateFakeClient(const char* netname) {
    TICK(pfnCreateFakeClient);
    return eng.CreateFakeClient(netname);
}

// The view angles, moves, buttons and time are ignored; the call only makes the server run the
// think step for that slot. Pointers that are not player slots, the world included, do nothing.
void RunPlayerMove(edict_t* bot, const float*, float, float, float, unsigned short, byte, byte) {
    TICK(pfnRunPlayerMove);
    int index = eng.edicts().IndexOf(bot);
    if (index >= 1 && index <= eng.maxClients())
        eng.server().Think(index);
}

char* GetInfoKeyBuffer(edict_t* e) {
    TICK(pfnGetInfoKeyBuffer);
    return eng.InfoKeyBuffer(e);
}

char* InfoKeyValue(char* info, const char* key) {
    TICK(pfnInfoKeyValue);
    // The table's signature asks for a plain char*, hence the cast; callers should treat the text
    // as read-only. The engine's setting for missing keys is handed on with each call.
    return const_cast<char*>(InfoValueForKey(info, key, eng.info_missing_is_null()));
}

void AddServerCommand(const char* name, void (*handler)()) {
    TICK(pfnAddServerCommand);
    eng.AddServerCommand(name, handler, false);
}

int GetPlayerUserId(edict_t* e) {
    TICK(pfnGetPlayerUserId);
    return eng.PlayerUserId(e);
}

const char* GetPlayerAuthId(edict_t* e) {
    TICK(pfnGetPlayerAuthId);
    return eng.PlayerAuthId(e);
}

int IsDedicatedServer() {
    TICK(pfnIsDedicatedServer);
    // The answer is fixed, but the call is still counted.
    return 1;
}

#undef TICK

}  // namespace engine_api

void Engine::BuildTable() {
    // The stubs go in first and the working functions then replace some of them, so this call must
    // stay ahead of the assignments. To support another engine function, write an entry point that
    // starts with TICK for its member and assign it below; until then its slot keeps the stub.
    FillUnexpectedStubs(&table_);
    enginefuncs_t& t = table_;
    t.pfnPrecacheModel = engine_api::PrecacheModel;
    t.pfnSetModel = engine_api::SetModel;
    t.pfnModelIndex = engine_api::ModelIndex;
    t.pfnSetSize = engine_api::SetSize;
    t.pfnMakeVectors = engine_api::MakeVectors;
    t.pfnCreateNamedEntity = engine_api::CreateNamedEntity;
    t.pfnRemoveEntity = engine_api::RemoveEntity;
    t.pfnFindEntityByString = engine_api::FindEntityByString;
    t.pfnSetOrigin = engine_api::SetOrigin;
    t.pfnTraceLine = engine_api::TraceLine;
    t.pfnPointContents = engine_api::PointContents;
    t.pfnMessageBegin = engine_api::MessageBegin;
    t.pfnMessageEnd = engine_api::MessageEnd;
    t.pfnWriteByte = engine_api::WriteByte;
    t.pfnWriteChar = engine_api::WriteChar;
    t.pfnWriteShort = engine_api::WriteShort;
    t.pfnWriteLong = engine_api::WriteLong;
    t.pfnWriteAngle = engine_api::WriteAngle;
    t.pfnWriteCoord = engine_api::WriteCoord;
    t.pfnWriteString = engine_api::WriteString;
    t.pfnWriteEntity = engine_api::WriteEntity;
    t.pfnCVarRegister = engine_api::CVarRegister;
    t.pfnCVarGetFloat = engine_api::CVarGetFloat;
    t.pfnCVarGetString = engine_api::CVarGetString;
    t.pfnCVarSetFloat = engine_api::CVarSetFloat;
    t.pfnCVarSetString = engine_api::CVarSetString;
    t.pfnCVarGetPointer = engine_api::CVarGetPointer;
    t.pfnAlertMessage = engine_api::AlertMessage;
    t.pfnAllocString = engine_api::AllocString;
    t.pfnSzFromIndex = engine_api::SzFromIndex;
    t.pfnGetVarsOfEnt = engine_api::GetVarsOfEnt;
    t.pfnPEntityOfEntOffset = engine_api::PEntityOfEntOffset;
    t.pfnEntOffsetOfPEntity = engine_api::EntOffsetOfPEntity;
    t.pfnIndexOfEdict = engine_api::IndexOfEdict;
    t.pfnPEntityOfEntIndex = engine_api::PEntityOfEntIndex;
    t.pfnFindEntityByVars = engine_api::FindEntityByVars;
    t.pfnRegUserMsg = engine_api::RegUserMsg;
    t.pfnServerPrint = engine_api::ServerPrint;
    t.pfnCmd_Args = engine_api::Cmd_Args;
    t.pfnCmd_Argv = engine_api::Cmd_Argv;
    t.pfnCmd_Argc = engine_api::Cmd_Argc;
    t.pfnTime = engine_api::Time;
    t.pfnGetGameDir = engine_api::GetGameDir;
    t.pfnCreateFakeClient = engine_api::CreateFakeClient;
    t.pfnRunPlayerMove = engine_api::RunPlayerMove;
    t.pfnGetInfoKeyBuffer = engine_api::GetInfoKeyBuffer;
    t.pfnInfoKeyValue = engine_api::InfoKeyValue;
    t.pfnAddServerCommand = engine_api::AddServerCommand;
    t.pfnIsDedicatedServer = engine_api::IsDedicatedServer;
    t.pfnGetPlayerUserId = engine_api::GetPlayerUserId;
    t.pfnGetPlayerAuthId = engine_api::GetPlayerAuthId;
}

}  // namespace host
