// A small scripted engine for the aim trace, the per-frame update, the
// visibility filter and the chat toggle: entities in a fixed array, traces
// answered from a script, every call recorded. Installs itself into the
// plug-in's platform pointers and puts the previous ones back, together with
// the plug-in state these tests change.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "config/settings.h"
#include "config/weapon_profiles.h"
#include "laser/client_command.h"
#include "laser/effect_entity.h"
#include "laser/frame_view.h"
#include "laser/laser_entities.h"
#include "laser/mod_rules.h"
#include "laser/player_slot.h"
#include "laser/start_frame.h"
#include "platform/hooks.h"
#include "platform/platform.h"

namespace aimstub {

struct TraceCall {
    Vector start;
    Vector end;
    int flags;
    edict_t* skip;
};

// One scripted answer of pfnTraceLine. `endPos` null means "at the given
// fraction of the asked segment".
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

class StubEngine {
public:
    static constexpr int kEdictCount = 96;
    static constexpr int kFirstFreeEdict = kMaxClients + 1;

    edict_t edicts[kEdictCount];
    globalvars_t globals{};
    meta_globals_t meta{};
    mutil_funcs_t util{};
    int gameResult = 1;  // what orig_ret points at

    // Traces: answered from `answers` in order, then "nothing hit".
    std::deque<TraceAnswer> answers;
    std::vector<TraceCall> traces;
    // When set, every trace gets this answer, for ever.
    bool answerForever = false;
    TraceAnswer foreverAnswer{1.0f, nullptr};

    int pointContents = CONTENTS_EMPTY;
    std::vector<Vector> pointContentsAt;

    // pfnMakeVectors computes the engine's angle vectors unless the test
    // fixes them.
    bool fixedVectors = false;
    Vector fixedForward, fixedRight, fixedUp;
    std::vector<Vector> makeVectorsAngles;

    std::map<std::string, std::string> cvars;
    int textMsgId = 77;
    int userMsgQueries = 0;
    std::vector<SentMessage> messages;
    std::string argv0, argv1;
    std::vector<int> argvOrder;

    int engineCalls = 0;
    int nextFree = kFirstFreeEdict;

    static StubEngine*& Current() {
        static StubEngine* current = nullptr;
        return current;
    }

    StubEngine() {
        for (edict_t& e : edicts)
            e = edict_t{};
        worldModel_ = AddString("maps/test.bsp");
        edicts[0].v.model = worldModel_;
        globals.deathmatch = 1.0f;
        globals.maxClients = kMaxClients;
        meta.orig_ret = &gameResult;
        Install();
    }
    ~StubEngine() { Uninstall(); }
    StubEngine(const StubEngine&) = delete;
    StubEngine& operator=(const StubEngine&) = delete;

    edict_t* World() { return &edicts[0]; }
    edict_t* Edict(int index) { return &edicts[index]; }
    int IndexOf(const edict_t* e) const { return static_cast<int>(e - edicts); }

    // A living player at `index` with a standing eye height.
    edict_t* Player(int index, const Vector& origin = Vector()) {
        edict_t* e = &edicts[index];
        e->v.origin = origin;
        e->v.view_ofs = Vector(0.0f, 0.0f, 17.0f);
        e->v.health = 100.0f;
        e->v.deadflag = DEAD_NO;
        e->v.flags = FL_CLIENT;
        e->v.model = AddString("models/player.mdl");
        return e;
    }

    // A brush entity of the map ("*n").
    edict_t* Brush(int index, int rendermode, float renderamt) {
        edict_t* e = &edicts[index];
        e->v.model = AddString(("*" + std::to_string(index)).c_str());
        e->v.rendermode = rendermode;
        e->v.renderamt = renderamt;
        return e;
    }

    edict_t* Model(int index, const char* model, int rendermode, float renderamt) {
        edict_t* e = &edicts[index];
        e->v.model = AddString(model);
        e->v.rendermode = rendermode;
        e->v.renderamt = renderamt;
        return e;
    }

    // Strings live in one fixed pool, the engine's string base; offset 0 is
    // the empty string. A full pool gives the empty string.
    string_t AddString(const char* text) {
        const size_t length = std::strlen(text) + 1;
        if (poolUsed_ + length > sizeof(pool_))
            return 0;
        std::memcpy(pool_ + poolUsed_, text, length);
        const size_t offset = poolUsed_;
        poolUsed_ += length;
        return static_cast<string_t>(offset);
    }

    void Install() {
        savedEngine_ = g_engfuncs;
        savedGlobals_ = gpGlobals;
        savedMeta_ = gpMetaGlobals;
        savedUtil_ = gpMetaUtilFuncs;
        globals.pStringBase = pool_;

        std::memset(&g_engfuncs, 0, sizeof(g_engfuncs));
        g_engfuncs.pfnEntOffsetOfPEntity = &EntOffsetOfPEntity;
        g_engfuncs.pfnIndexOfEdict = &IndexOfEdict;
        g_engfuncs.pfnPEntityOfEntIndex = &PEntityOfEntIndex;
        g_engfuncs.pfnMakeVectors = &MakeVectors;
        g_engfuncs.pfnPointContents = &PointContents;
        g_engfuncs.pfnTraceLine = &TraceLine;
        g_engfuncs.pfnCreateNamedEntity = &CreateNamedEntity;
        g_engfuncs.pfnSetModel = &SetModel;
        g_engfuncs.pfnAllocString = &AllocString;
        g_engfuncs.pfnSetSize = &SetSize;
        g_engfuncs.pfnSetOrigin = &SetOrigin;
        g_engfuncs.pfnCVarGetString = &CVarGetString;
        g_engfuncs.pfnMessageBegin = &MessageBegin;
        g_engfuncs.pfnWriteByte = &WriteByte;
        g_engfuncs.pfnWriteString = &WriteString;
        g_engfuncs.pfnMessageEnd = &MessageEnd;
        g_engfuncs.pfnCmd_Argv = &CmdArgv;
        util.pfnGetUserMsgID = &GetUserMsgID;

        gpGlobals = &globals;
        gpMetaGlobals = &meta;
        gpMetaUtilFuncs = &util;
        Current() = this;
    }

    void Uninstall() {
        g_engfuncs = savedEngine_;
        gpGlobals = savedGlobals_;
        gpMetaGlobals = savedMeta_;
        gpMetaUtilFuncs = savedUtil_;
        Current() = nullptr;
    }

private:
    char pool_[8192] = {};
    size_t poolUsed_ = 1;
    string_t worldModel_ = 0;
    enginefuncs_t savedEngine_{};
    globalvars_t* savedGlobals_ = nullptr;
    meta_globals_t* savedMeta_ = nullptr;
    mutil_funcs_t* savedUtil_ = nullptr;

    static StubEngine& S() {
        StubEngine* s = Current();
        ++s->engineCalls;
        return *s;
    }

    static int EntOffsetOfPEntity(const edict_t* e) {
        return S().IndexOf(e) * static_cast<int>(sizeof(edict_t));
    }
    static int IndexOfEdict(const edict_t* e) { return S().IndexOf(e); }
    static edict_t* PEntityOfEntIndex(int index) {
        StubEngine& s = S();
        return index >= 0 && index < kEdictCount ? &s.edicts[index] : nullptr;
    }

    // The engine's own angle-to-vector formula (pitch, yaw, roll in degrees).
    static void MakeVectors(const float* angles) {
        StubEngine& s = S();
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
        StubEngine& s = S();
        s.pointContentsAt.push_back(Vector(point));
        return s.pointContents;
    }

    static void TraceLine(const float* v1, const float* v2, int flags, edict_t* skip,
                          TraceResult* tr) {
        StubEngine& s = S();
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

    static edict_t* CreateNamedEntity(string_t) {
        StubEngine& s = S();
        if (s.nextFree >= kEdictCount)
            return nullptr;
        edict_t* e = &s.edicts[s.nextFree++];
        // A reused edict carries a new serial number, as the engine's do.
        const int serial = e->serialnumber + 1;
        *e = edict_t{};
        e->serialnumber = serial;
        return e;
    }
    static void SetModel(edict_t* e, const char* model) { e->v.model = S().AddString(model); }
    // Made at every map start; not counted among the calls a test watches.
    static int AllocString(const char* text) { return Current()->AddString(text); }
    static void SetSize(edict_t* e, const float* mins, const float* maxs) {
        S();
        e->v.mins = Vector(mins);
        e->v.maxs = Vector(maxs);
    }
    static void SetOrigin(edict_t* e, const float* origin) {
        S();
        e->v.origin = Vector(origin);
    }

    static const char* CVarGetString(const char* name) {
        StubEngine& s = S();
        auto it = s.cvars.find(name);
        return it == s.cvars.end() ? "" : it->second.c_str();
    }

    static void MessageBegin(int dest, int type, const float* origin, edict_t* to) {
        S().messages.push_back(SentMessage{dest, type, origin, to, {}, {}, false});
    }
    static void WriteByte(int value) { S().messages.back().bytes.push_back(value); }
    static void WriteString(const char* text) { S().messages.back().strings.push_back(text); }
    static void MessageEnd() { S().messages.back().ended = true; }

    static const char* CmdArgv(int index) {
        StubEngine& s = S();
        s.argvOrder.push_back(index);
        return index == 0 ? s.argv0.c_str() : index == 1 ? s.argv1.c_str() : "";
    }

    static int GetUserMsgID(plid_t, const char* name, int* size) {
        StubEngine& s = S();
        ++s.userMsgQueries;
        if (size != nullptr)
            *size = -1;
        return std::strcmp(name, "TextMsg") == 0 ? s.textMsgId : 0;
    }
};

// A mod handler whose answers the test sets; records what it was asked.
class ScriptedModHandler final : public CBaseMODHandler {
public:
    bool mayShow = true;
    bool teammates = true;
    std::vector<std::pair<PlayerSlot*, PlayerSlot*>> teammateQuestions;
    int mayShowQuestions = 0;

    // Each slot's side is its own number, so a question names the two slots.
    int32_t SideOf(const PlayerSlot& slot) override { return static_cast<int32_t>(&slot - g_Players); }
    bool SameSide(int32_t first, int32_t second) override {
        teammateQuestions.emplace_back(SlotOfSide(first), SlotOfSide(second));
        return teammates;
    }
    bool MayShowLaser(PlayerSlot*) override {
        ++mayShowQuestions;
        return mayShow;
    }

private:
    static PlayerSlot* SlotOfSide(int32_t side) { return side >= 0 && side < kSlotCount ? &g_Players[side] : nullptr; }
};

// Saves the plug-in's global state the laser tests change and puts it back.
class SavedPluginState {
public:
    SavedPluginState()
        : settings_(g_Settings), modHandler_(g_ModHandler), textMsgId_(g_TextMsgId),
          frameView_(g_FrameView), effectNames_(g_EffectNames), nextPollTime_(g_NextPollTime),
          frameHasLasers_(g_FrameHasLasers), mapStarted_(g_MapStarted) {
        std::memcpy(profiles_, g_WeaponProfiles, sizeof(profiles_));
        std::copy(g_LaserEntities, g_LaserEntities + kLaserEntityTableSize, laserEntities_);
        for (int i = 0; i < kSlotCount; ++i)
            slots_[i] = g_Players[i];
    }
    ~SavedPluginState() {
        g_Settings = settings_;
        g_ModHandler = modHandler_;
        g_TextMsgId = textMsgId_;
        g_FrameView = frameView_;
        g_EffectNames = effectNames_;
        g_NextPollTime = nextPollTime_;
        g_FrameHasLasers = frameHasLasers_;
        g_MapStarted = mapStarted_;
        std::copy(laserEntities_, laserEntities_ + kLaserEntityTableSize, g_LaserEntities);
        std::memcpy(g_WeaponProfiles, profiles_, sizeof(profiles_));
        for (int i = 0; i < kSlotCount; ++i)
            g_Players[i] = slots_[i];
    }

private:
    LaserSettings settings_;
    CBaseMODHandler* modHandler_;
    int32_t textMsgId_;
    FrameView frameView_;
    EffectNames effectNames_;
    float nextPollTime_;
    bool frameHasLasers_;
    bool mapStarted_;
    LaserEntity laserEntities_[kLaserEntityTableSize];
    WeaponProfile profiles_[kWeaponProfileCount];
    PlayerSlot slots_[kSlotCount];
};

// Every slot empty, as after a map start, and the switches at their start
// values.
inline void ResetLaserState() {
    for (int i = 0; i < kSlotCount; ++i) {
        PlayerSlot& slot = g_Players[i];
        slot.active = false;
        slot.edict = nullptr;
        slot.index = i;
        slot.beam.Forget();
        slot.dot.Forget();
        slot.beam = CBeamHandler();
        slot.dot = CDotHandler();
        slot.showLasers = true;
        slot.weaponId = -1;
        slot.hookResult = 0;
    }
    std::memset(g_WeaponProfiles, 0, sizeof(g_WeaponProfiles));
    g_Settings.beamSize = 1.0f;
    g_Settings.dotSize = 1.0f;
    g_Settings.lasersOn = true;
    g_Settings.dotOn = true;
    g_Settings.beamOn = true;
    g_Settings.enemySees = false;
    g_Settings.allowSetOff = true;
    g_Settings.showOwnBeam = false;
    g_Settings.showOwnDot = true;
    g_Settings.fixOwnPosition = true;
    g_Settings.debugLevel = 0;
    g_ModHandler = nullptr;
    g_TextMsgId = 0;
    ClearLaserEntities();
    g_MapStarted = true;
    ForgetFrameView();
    AllocateEffectNames();
    // StartFrame never polls the cvars (the stub has none); it only tells
    // the packing whether the frame has lasers (StartOfFrame).
    g_NextPollTime = std::numeric_limits<float>::infinity();
    g_FrameHasLasers = false;
}

// Takes `entity` into its slot as the client hooks would.
// What a frame's StartFrame tells the packing that follows it.
inline void StartOfFrame() {
    StartFrame();
}

inline PlayerSlot& Activate(edict_t* entity, int index) {
    PlayerSlot& slot = g_Players[index];
    slot.active = true;
    slot.edict = entity;
    slot.showLasers = true;
    slot.weaponId = -1;
    return slot;
}

}  // namespace aimstub
