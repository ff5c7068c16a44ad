// One small in-process engine and Metamod for the unit tests that link the
// plug-in's objects in: an entity array of real edict_t records, the engine
// and Metamod calls the plug-in makes, answered as the engine answers them
// (traces from a script the test writes), and a log of every call by name so
// that a test can tell what reached the engine. Tests that need the whole
// simulated server (geometry, dispatch, a game) use host::Server instead.
//
// FakeEngineTest installs it for one test. The plug-in's state is saved
// first and put back whole afterwards (plugin_globals.h), the engine table
// and the platform pointers with it; the laser state starts as a map start
// leaves it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "config/settings.h"
#include "config/weapon_profiles.h"
#include "laser/effect_entity.h"
#include "laser/frame_view.h"
#include "platform/hooks.h"
#include "laser/laser_entities.h"
#include "laser/mod_rules.h"
#include "laser/player_slot.h"
#include "laser/start_frame.h"
#include "laser/weapon_watcher.h"
#include "platform/platform.h"
#include "plugin_globals.h"

namespace fake {

// Large enough for entity indices beyond the beam's 12-bit entity field.
constexpr int kEntityCount = 4200;
constexpr int kFirstFreeEntity = 100;

struct TraceCall {
    Vector start;
    Vector end;
    int flags;
    edict_t* skip;
};

// One scripted answer of pfnTraceLine. Without an end position the trace
// stops at the given fraction of the asked segment.
struct TraceAnswer {
    TraceAnswer(float f, edict_t* h) : fraction(f), hit(h) {}
    TraceAnswer(float f, edict_t* h, bool, const Vector& end)
        : fraction(f), hit(h), hasEndPos(true), endPos(end) {}

    float fraction;
    edict_t* hit;
    bool hasEndPos = false;
    Vector endPos;
};

struct SentMessage {
    int dest;
    int type;
    const float* origin;
    edict_t* to;
    std::vector<int> bytes;
    std::vector<std::string> strings;
    bool ended = false;
};

struct Cvar {
    std::string value;
    cvar_t record{};
};

// A client's info buffer: only its address matters; "model" is its one key.
struct InfoEntry {
    bool hasBuffer = true;
    bool hasModel = true;
    std::string model;
    char buffer[4] = "ib";
};

class Engine {
public:
    std::vector<edict_t> edicts = std::vector<edict_t>(kEntityCount);
    int nextFree = kFirstFreeEntity;
    bool createFails = false;

    globalvars_t globals{};
    meta_globals_t meta{};
    mutil_funcs_t util{};
    int gameResult = 1;  // what meta.orig_ret points at

    // Every engine or Metamod call, by name ("SetSize", "CVarGetFloat emberline_on").
    std::vector<std::string> calls;
    std::vector<std::string> alerts;   // pfnAlertMessage at at_console, formatted
    std::vector<std::string> console;  // Metamod's pfnLogConsole, formatted
    std::vector<const edict_t*> setSizeEntities;
    std::vector<const edict_t*> setOriginEntities;
    std::vector<std::string> setModelPaths;
    std::vector<const char*> setModelPointers;

    // Traces: answered from `answers` in order, then "nothing hit"; with
    // answerForever every trace gets foreverAnswer.
    std::deque<TraceAnswer> answers;
    std::vector<TraceCall> traces;
    bool answerForever = false;
    TraceAnswer foreverAnswer{1.0f, nullptr};

    int pointContents = CONTENTS_EMPTY;
    std::vector<Vector> pointContentsAt;

    // pfnMakeVectors computes the engine's angle vectors unless the test
    // fixes them.
    bool fixedVectors = false;
    Vector fixedForward, fixedRight, fixedUp;
    std::vector<Vector> makeVectorsAngles;

    std::map<std::string, Cvar> cvars;
    std::vector<SentMessage> messages;
    std::string argv0, argv1;
    std::vector<int> argvOrder;
    // The ids pfnGetUserMsgID gives; 0 is "the game has no such message".
    int textMsgId = 76;
    int curWeaponMsgId = 77;
    std::string gameDir;
    std::map<const edict_t*, InfoEntry> info;

    static Engine*& Current() {
        static Engine* current = nullptr;
        return current;
    }

    Engine() : saved_(PluginGlobals::Save()) {
        globals.pStringBase = kStringBase;
        globals.deathmatch = 1.0f;
        globals.maxClients = kMaxClients;
        meta.orig_ret = &gameResult;
        Install();
        edicts[0].v.model = AddString("maps/test.bsp");
    }
    // A mod handler the test owns is no heap handler of the plug-in's.
    ~Engine() {
        if (g_ModHandler == lentHandler_)
            InstallModHandler(nullptr);
        saved_.Restore();
        Current() = nullptr;
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    edict_t* World() { return &edicts[0]; }
    edict_t* Entity(int index) { return &edicts[index]; }
    int IndexOf(const edict_t* e) const { return static_cast<int>(e - edicts.data()); }

    // A living, connected human at `index` with a standing eye height.
    edict_t* Player(int index, const Vector& origin = Vector()) {
        edict_t* e = &edicts[index];
        e->v.origin = origin;
        e->v.view_ofs = Vector(0.0f, 0.0f, 17.0f);
        e->v.health = 100.0f;
        e->v.deadflag = DEAD_NO;
        e->v.flags = FL_CLIENT;
        e->v.model = AddString("models/player.mdl");
        e->v.pContainingEntity = e;
        return e;
    }

    // A brush entity of the map ("*n").
    edict_t* Brush(int index, int rendermode, float renderamt) {
        return Model(index, ("*" + std::to_string(index)).c_str(), rendermode, renderamt);
    }

    edict_t* Model(int index, const char* model, int rendermode, float renderamt) {
        edict_t* e = &edicts[index];
        e->v.model = AddString(model);
        e->v.rendermode = rendermode;
        e->v.renderamt = renderamt;
        return e;
    }

    // The "model" value of a client, as its info buffer holds it.
    void SetPlayerModel(const edict_t* e, const char* model) {
        InfoEntry& entry = info[e];
        entry.hasBuffer = true;
        entry.hasModel = true;
        entry.model = model;
    }

    // A copy the engine keeps for as long as the test runs.
    string_t AddString(const char* text) {
        strings_.emplace_back(text);
        return MAKE_STRING(strings_.back().c_str());
    }

    void SetCvar(const std::string& name, const std::string& value) {
        Cvar& c = cvars[name];
        c.value = value;
        c.record.string = c.value.c_str();
        c.record.value = static_cast<float>(std::atof(value.c_str()));
        c.record.name = cvars.find(name)->first.c_str();
    }

    // The plug-in's cvars with their shipped defaults.
    void AddDefaultCvars() {
        SetCvar(cvarname::kOn, "1");
        SetCvar(cvarname::kFixOwnPosition, "1");
        SetCvar(cvarname::kEnemySees, "0");
        SetCvar(cvarname::kBeam, "1");
        SetCvar(cvarname::kBeamSize, "1");
        SetCvar(cvarname::kShowOwnBeam, "0");
        SetCvar(cvarname::kDot, "1");
        SetCvar(cvarname::kDotSize, "0.5");
        SetCvar(cvarname::kShowOwnDot, "1");
        SetCvar(cvarname::kDebug, "0");
        SetCvar(cvarname::kAllowSetOff, "1");
        SetCvar(cvarname::kLaserDefault, "1");
        SetCvar(cvarname::kMaxDistance, "0");
    }

    int CountCalls(const std::string& prefix) const {
        int n = 0;
        for (const std::string& c : calls)
            n += c.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        return n;
    }

    // A mod handler that the test owns (on its stack or in the fixture) as
    // the plug-in's current one; taken back before the state is restored.
    void LendModHandler(CBaseMODHandler* handler) {
        lentHandler_ = handler;
        InstallModHandler(handler);
    }

private:
    static constexpr const char* kStringBase = "";

    PluginGlobals saved_;
    std::deque<std::string> strings_;
    CBaseMODHandler* lentHandler_ = nullptr;

    void Install() {
        enginefuncs_t f{};
        f.pfnEntOffsetOfPEntity = &EntOffsetOfPEntity;
        f.pfnIndexOfEdict = &IndexOfEdict;
        f.pfnPEntityOfEntIndex = &PEntityOfEntIndex;
        f.pfnCreateNamedEntity = &CreateNamedEntity;
        f.pfnSetModel = &SetModel;
        f.pfnAllocString = &AllocString;
        f.pfnSetSize = &SetSize;
        f.pfnSetOrigin = &SetOrigin;
        f.pfnMakeVectors = &MakeVectors;
        f.pfnPointContents = &PointContents;
        f.pfnTraceLine = &TraceLine;
        f.pfnCVarGetPointer = &CVarGetPointer;
        f.pfnCVarGetString = &CVarGetString;
        f.pfnCVarGetFloat = &CVarGetFloat;
        f.pfnCVarSetString = &CVarSetString;
        f.pfnMessageBegin = &MessageBegin;
        f.pfnWriteByte = &WriteByte;
        f.pfnWriteString = &WriteString;
        f.pfnMessageEnd = &MessageEnd;
        f.pfnCmd_Argv = &CmdArgv;
        f.pfnAlertMessage = &AlertMessage;
        f.pfnGetGameDir = &GetGameDir;
        f.pfnGetInfoKeyBuffer = &GetInfoKeyBuffer;
        f.pfnInfoKeyValue = &InfoKeyValue;
        util.pfnGetUserMsgID = &GetUserMsgID;
        util.pfnLogConsole = &LogConsole;

        g_engfuncs = f;
        gpGlobals = &globals;
        gpMetaGlobals = &meta;
        gpMetaUtilFuncs = &util;
        Current() = this;
    }

    static Engine& Note(const std::string& call) {
        Engine& e = *Current();
        e.calls.push_back(call);
        return e;
    }

    static std::string Format(const char* format, va_list args) {
        va_list copy;
        va_copy(copy, args);
        const int length = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
        if (length > 0)
            std::vsnprintf(&text[0], text.size() + 1, format, args);
        return text;
    }

    static int EntOffsetOfPEntity(const edict_t* e) {
        return Note("EntOffsetOfPEntity").IndexOf(e) * static_cast<int>(sizeof(edict_t));
    }
    static int IndexOfEdict(const edict_t* e) { return Note("IndexOfEdict").IndexOf(e); }
    static edict_t* PEntityOfEntIndex(int index) {
        Engine& s = Note("PEntityOfEntIndex");
        return index >= 0 && index < kEntityCount ? &s.edicts[index] : nullptr;
    }

    static edict_t* CreateNamedEntity(string_t className) {
        Engine& s = Note(std::string("CreateNamedEntity ") + STRING(className));
        if (s.createFails || s.nextFree >= kEntityCount)
            return nullptr;
        edict_t* e = &s.edicts[s.nextFree++];
        // A reused edict carries a new serial number, as the engine's do.
        const int serial = e->serialnumber + 1;
        *e = edict_t{};
        e->serialnumber = serial;
        e->v.classname = className;
        e->v.pContainingEntity = e;
        return e;
    }

    static int AllocString(const char* text) {
        return Note(std::string("AllocString ") + text).AddString(text);
    }

    // The engine keeps the pointer it is given as the entity's model.
    static void SetModel(edict_t* e, const char* model) {
        Engine& s = Note("SetModel");
        s.setModelPaths.push_back(model);
        s.setModelPointers.push_back(model);
        e->v.model = MAKE_STRING(model);
    }

    // Links the entity again too, at the origin it has.
    static void SetSize(edict_t* e, const float* mins, const float* maxs) {
        Note("SetSize").setSizeEntities.push_back(e);
        e->v.mins = Vector(mins);
        e->v.maxs = Vector(maxs);
        e->v.size = Vector(maxs) - Vector(mins);
        e->v.absmin = e->v.origin + e->v.mins;
        e->v.absmax = e->v.origin + e->v.maxs;
    }

    // The engine links the entity where its box lies around the new origin.
    static void SetOrigin(edict_t* e, const float* origin) {
        Note("SetOrigin").setOriginEntities.push_back(e);
        e->v.origin = Vector(origin);
        e->v.absmin = Vector(origin) + e->v.mins;
        e->v.absmax = Vector(origin) + e->v.maxs;
    }

    // The engine's own angle-to-vector formula (pitch, yaw, roll in degrees).
    static void MakeVectors(const float* angles) {
        Engine& s = Note("MakeVectors");
        s.makeVectorsAngles.push_back(Vector(angles));
        if (s.fixedVectors) {
            s.globals.v_forward = s.fixedForward;
            s.globals.v_right = s.fixedRight;
            s.globals.v_up = s.fixedUp;
            return;
        }
        const float k = static_cast<float>(3.14159265358979323846 * 2 / 360);
        const float sp = std::sin(angles[0] * k), cp = std::cos(angles[0] * k);
        const float sy = std::sin(angles[1] * k), cy = std::cos(angles[1] * k);
        const float sr = std::sin(angles[2] * k), cr = std::cos(angles[2] * k);
        s.globals.v_forward = Vector(cp * cy, cp * sy, -sp);
        s.globals.v_right = Vector(-1 * sr * sp * cy + -1 * cr * -sy, -1 * sr * sp * sy + -1 * cr * cy,
                                   -1 * sr * cp);
        s.globals.v_up = Vector(cr * sp * cy + -sr * -sy, cr * sp * sy + -sr * cy, cr * cp);
    }

    static int PointContents(const float* point) {
        Engine& s = Note("PointContents");
        s.pointContentsAt.push_back(Vector(point));
        return s.pointContents;
    }

    static void TraceLine(const float* v1, const float* v2, int flags, edict_t* skip, TraceResult* tr) {
        Engine& s = Note("TraceLine");
        const Vector start(v1), end(v2);
        s.traces.push_back({start, end, flags, skip});
        TraceAnswer answer{1.0f, nullptr};
        if (s.answerForever) {
            answer = s.foreverAnswer;
        } else if (!s.answers.empty()) {
            answer = s.answers.front();
            s.answers.pop_front();
        }
        *tr = TraceResult{};
        tr->flFraction = answer.fraction;
        tr->pHit = answer.hit;
        if (answer.hasEndPos)
            tr->vecEndPos = answer.endPos;
        else if (answer.fraction >= 1.0f)
            tr->vecEndPos = end;
        else
            tr->vecEndPos = start + (end - start) * answer.fraction;
    }

    static cvar_t* CVarGetPointer(const char* name) {
        Engine& s = Note(std::string("CVarGetPointer ") + name);
        auto it = s.cvars.find(name);
        return it == s.cvars.end() ? nullptr : &it->second.record;
    }
    static const char* CVarGetString(const char* name) {
        Engine& s = Note(std::string("CVarGetString ") + name);
        auto it = s.cvars.find(name);
        return it == s.cvars.end() ? "" : it->second.value.c_str();
    }
    static float CVarGetFloat(const char* name) {
        Engine& s = Note(std::string("CVarGetFloat ") + name);
        auto it = s.cvars.find(name);
        return it == s.cvars.end() ? 0.0f : it->second.record.value;
    }
    static void CVarSetString(const char* name, const char* value) {
        Engine& s = Note(std::string("CVarSetString ") + name + " " + value);
        if (s.cvars.count(name))
            s.SetCvar(name, value);
    }

    static void MessageBegin(int dest, int type, const float* origin, edict_t* to) {
        Note("MessageBegin").messages.push_back(SentMessage{dest, type, origin, to, {}, {}, false});
    }
    static void WriteByte(int value) { Note("WriteByte").messages.back().bytes.push_back(value); }
    static void WriteString(const char* text) { Note("WriteString").messages.back().strings.push_back(text); }
    static void MessageEnd() { Note("MessageEnd").messages.back().ended = true; }

    static const char* CmdArgv(int index) {
        Engine& s = Note("Cmd_Argv");
        s.argvOrder.push_back(index);
        return index == 0 ? s.argv0.c_str() : index == 1 ? s.argv1.c_str() : "";
    }

    static void AlertMessage(ALERT_TYPE type, const char* format, ...) {
        Engine& s = Note("AlertMessage");
        va_list args;
        va_start(args, format);
        const std::string text = Format(format, args);
        va_end(args);
        if (type == at_console)
            s.alerts.push_back(text);
    }

    static void LogConsole(plid_t, const char* format, ...) {
        Engine& s = Note("LogConsole");
        va_list args;
        va_start(args, format);
        s.console.push_back(Format(format, args));
        va_end(args);
    }

    // Like the engine: the whole text, whatever its length.
    static void GetGameDir(char* buffer) {
        Engine& s = Note("GetGameDir");
        std::memcpy(buffer, s.gameDir.c_str(), s.gameDir.size() + 1);
    }

    static char* GetInfoKeyBuffer(edict_t* e) {
        Engine& s = Note("GetInfoKeyBuffer");
        auto it = s.info.find(e);
        return it == s.info.end() || !it->second.hasBuffer ? nullptr : it->second.buffer;
    }
    static char* InfoKeyValue(char* buffer, const char* key) {
        Engine& s = Note(std::string("InfoKeyValue ") + key);
        if (std::string(key) != "model")
            return nullptr;
        for (auto& entry : s.info)
            if (entry.second.buffer == buffer)
                return entry.second.hasModel ? &entry.second.model[0] : nullptr;
        return nullptr;
    }

    static int GetUserMsgID(plid_t, const char* name, int* size) {
        Engine& s = Note(std::string("GetUserMsgID ") + name);
        if (size != nullptr)
            *size = -1;
        if (std::strcmp(name, "TextMsg") == 0)
            return s.textMsgId;
        return std::strcmp(name, "CurWeapon") == 0 ? s.curWeaponMsgId : 0;
    }
};

// A mod handler whose answers the test sets; records what it was asked.
class ScriptedModHandler final : public CBaseMODHandler {
public:
    bool mayShow = true;
    bool teammates = true;
    std::vector<std::pair<PlayerSlot*, PlayerSlot*>> teammateQuestions;
    std::vector<PlayerSlot*> mayShowQuestions;
    PlayerSlot* forbidden = nullptr;  // the one slot that may show no laser

    // Each slot's side is its own number, so a question names the two slots.
    int32_t SideOf(const PlayerSlot& slot) override { return static_cast<int32_t>(&slot - g_Players); }
    bool SameSide(int32_t first, int32_t second) override {
        teammateQuestions.emplace_back(SlotOfSide(first), SlotOfSide(second));
        return teammates;
    }
    bool MayShowLaser(PlayerSlot* slot) override {
        mayShowQuestions.push_back(slot);
        return mayShow && slot != forbidden;
    }

private:
    static PlayerSlot* SlotOfSide(int32_t side) { return side >= 0 && side < kSlotCount ? &g_Players[side] : nullptr; }
};

}  // namespace fake

// The fake engine installed for one test, the laser state as a map start
// leaves it: every slot empty, the switches at their shipped values, no
// weapon profile, no mod handler, the effect names allocated. The switch
// poll waits (a test that wants it sets g_NextPollTime); the engine's log
// starts empty.
class FakeEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.globals.time = 10.0f;
        for (PlayerSlot& slot : g_Players) {
            slot.beam = CBeamHandler();
            slot.dot = CDotHandler();
            slot.hookResult = 0;
        }
        ResetPlayerSlots();
        std::memset(g_WeaponProfiles, 0, sizeof(g_WeaponProfiles));
        g_Settings = LaserSettings{1.0f, 1.0f, true, true, true, false, true, false, true, true, 0, 0.0f, false, 0.0f, 0.0f};
        InstallModHandler(nullptr);
        g_AmmoIdIsFlag = false;
        g_BeamModelIndex = 0;
        g_MessageWatcher = nullptr;
        g_CurWeaponMsgId = 0;
        g_TextMsgId = 0;
        g_NextPollTime = std::numeric_limits<float>::infinity();
        g_FrameHasLasers = false;
        ForgetFrameView();
        AllocateEffectNames();
        // Registered at attach in a real server; every join reads it.
        engine.SetCvar(cvarname::kLaserDefault, "1");
        engine.calls.clear();
    }

    META_RES LastResult() const { return engine.meta.mres; }

    // Takes the player at `index` into its slot the way the game does.
    PlayerSlot& Join(int index) {
        edict_t* player = engine.Player(index);
        g_Players[index].PutInServer(player);
        return g_Players[index];
    }

    // Takes `entity` into slot `index` as the client hooks would, without the
    // hooks' engine calls.
    PlayerSlot& Activate(edict_t* entity, int index) {
        PlayerSlot& slot = g_Players[index];
        slot.active = true;
        slot.edict = entity;
        slot.showLasers = true;
        slot.laserAllowed = true;
        slot.weaponId = -1;
        return slot;
    }

    // Gives a slot live beam and dot entities, as a frame of drawing would.
    void GiveEffects(PlayerSlot& slot) {
        slot.beam.Update();
        slot.dot.Update();
    }

    fake::Engine engine;
};
