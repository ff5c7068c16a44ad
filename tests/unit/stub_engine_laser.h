// A small in-process engine for the laser tests: an entity pool with real
// edict_t records, the handful of engine and Metamod calls the effect
// handlers, player slots, switch poll and weapon watcher make, and a log of
// every call so a test can tell what reached the engine.
//
// LaserStubTest installs it into the plug-in's globals for one test and puts
// back whatever was there before, together with the shared tables the laser
// code changes (g_Players, g_Settings, the watcher state).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "config/settings.h"
#include "config/weapon_profiles.h"
#include "laser/effect_entity.h"
#include "laser/frame_view.h"
#include "laser/laser_entities.h"
#include "laser/player_slot.h"
#include "laser/start_frame.h"
#include "laser/weapon_watcher.h"
#include "platform/platform.h"

namespace laser_stub {

// Large enough for entity indices beyond the beam's 12-bit entity field.
constexpr int kEntityCount = 4200;
// Indices below this are left for the world at 0 and for players a test sets up by hand;
// CreateNamedEntity hands out records from here upward, so the two never meet while player indices
// stay under 100.
constexpr int kFirstFreeEntity = 100;

// `record` holds raw pointers into `value` and into the map key, so an entry must stay in the map
// node where SetCvar filled it. A copy would still point at the first one's text.
struct StubCvar {
    std::string value;
    cvar_t record{};
};

struct StubEngine {
    // Sized once and never grown: edict pointers, indices and byte offsets all rest on this
    // storage staying where it is.
    std::vector<edict_t> edicts = std::vector<edict_t>(kEntityCount);
    // A test may move this forward to get high indices, or back to have an edict reused.
    int nextFree = kFirstFreeEntity;
    bool createFails = false;

    globalvars_t globals{};
    meta_globals_t metaGlobals{};
    mutil_funcs_t metaUtil{};
    // Starts zeroed, so an engine call that SetUp does not fill in is a null function pointer.
    // Code under test that begins to use another call needs a stub added here first.
    enginefuncs_t funcs{};

    // Every engine or Metamod call, by name ("SetSize", "CVarGetFloat emberline_on").
    std::vector<std::string> calls;
    std::vector<std::string> alerts;  // formatted at_console lines
    std::vector<const edict_t*> setSizeEntities;
    std::vector<const edict_t*> setOriginEntities;
    std::vector<std::string> setModelPaths;
    // Kept beside the paths so a test can tell whether the very same string was passed again, not
    // just equal text. Compare these pointers; the text behind them belongs to the caller.
    std::vector<const char*> setModelPointers;

    std::map<std::string, StubCvar> cvars;
    // A deque because growing at the end leaves earlier strings in place; their addresses are
    // baked into the string_t values AllocString returned.
    std::deque<std::string> strings;  // what pfnAllocString was given
    int curWeaponMsgId = 77;
    int userMsgQueries = 0;

    edict_t* World() { return &edicts[0]; }
    edict_t* Entity(int index) { return &edicts[index]; }

    // A living, connected human at entity index `index`.
    edict_t* Player(int index) {
        edict_t* e = &edicts[index];
        e->v.flags = FL_CLIENT;
        e->v.health = 100.0f;
        e->v.deadflag = DEAD_NO;
        e->v.pContainingEntity = e;
        return e;
    }

    // Creates the cvar or changes it in place. The map keeps the record's address, so a pointer
    // got earlier from CVarGetPointer sees the new value. Text that is no number gives 0, as atof
    // does.
    void SetCvar(const std::string& name, const std::string& value) {
        StubCvar& c = cvars[name];
        c.value = value;
        // Must follow the assignment to `value`, which may move the text to a new buffer.
        c.record.string = c.value.c_str();
        c.record.value = static_cast<float>(std::atof(value.c_str()));
        c.record.name = cvars.find(name)->first.c_str();
    }

    // Matches by prefix: "CVarGetFloat" counts reads of every cvar, while "CVarGetFloat
    // emberline_on" narrows it to names that start that way.
    int CountCalls(const std::string& prefix) const {
        int n = 0;
        for (const std::string& c : calls)
            n += c.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        return n;
    }
};

// The engine's function table takes plain functions with no context argument, so the stubs find
// their engine here. It is null outside a test, and any stub called then would dereference null.
inline StubEngine* g_Stub = nullptr;

inline void Note(const std::string& call) { g_Stub->calls.push_back(call); }

inline edict_t* CreateNamedEntity(string_t className) {
    Note(std::string("CreateNamedEntity ") + STRING(className));
    // Both failures return null after the call is logged. Starting at 100 with 4200 records, 4100
    // creations succeed and the next one fails.
    if (g_Stub->createFails || g_Stub->nextFree >= kEntityCount)
        return nullptr;
    edict_t* e = &g_Stub->edicts[g_Stub->nextFree++];
    // A reused edict carries a new serial number, as the engine's do.
    const int serial = e->serialnumber + 1;
    *e = edict_t{};
    // Written after the wipe, which clears the old number too. A fresh edict gets 1, and the same
    // edict handed out again gets 2, so a handle remembering 1 can be seen to be stale.
    e->serialnumber = serial;
    e->v.classname = className;
    e->v.pContainingEntity = e;
    return e;
}

inline int AllocString(const char* text) {
    Note(std::string("AllocString ") + text);
    g_Stub->strings.emplace_back(text);
    // Made from the stored copy, not from `text`, so the result outlives the caller's buffer.
    return MAKE_STRING(g_Stub->strings.back().c_str());
}

inline void SetModel(edict_t* e, const char* model) {
    Note("SetModel");
    g_Stub->setModelPaths.push_back(model);
    g_Stub->setModelPointers.push_back(model);
    e->v.model = MAKE_STRING(model);
}

// Stores only the extent: mins (-1,-1,-1) and maxs (1,1,1) give size (2,2,2). The record's own
// mins and maxs stay as they were.
inline void SetSize(edict_t* e, const float* mins, const float* maxs) {
    Note("SetSize");
    g_Stub->setSizeEntities.push_back(e);
    e->v.size = Vector(maxs) - Vector(mins);
}

// Moves the absolute box only, using the mins and maxs already in the record; v.origin is not
// written.
inline void SetOrigin(edict_t* e, const float* origin) {
    Note("SetOrigin");
    g_Stub->setOriginEntities.push_back(e);
    e->v.absmin = Vector(origin) + e->v.mins;
    e->v.absmax = Vector(origin) + e->v.maxs;
}

// Offset in bytes, not records: the world gives 0 and entity 3 gives three times sizeof(edict_t).
inline int EntOffsetOfPEntity(const edict_t* e) {
    Note("EntOffsetOfPEntity");
    return static_cast<int>(reinterpret_cast<const char*>(e) -
                            reinterpret_cast<const char*>(g_Stub->edicts.data()));
}

inline int IndexOfEdict(const edict_t* e) {
    Note("IndexOfEdict");
    return static_cast<int>(e - g_Stub->edicts.data());
}

inline edict_t* PEntityOfEntIndex(int index) {
    Note("PEntityOfEntIndex");
    return index >= 0 && index < kEntityCount ? &g_Stub->edicts[index] : nullptr;
}

inline cvar_t* CVarGetPointer(const char* name) {
    Note(std::string("CVarGetPointer ") + name);
    auto it = g_Stub->cvars.find(name);
    return it == g_Stub->cvars.end() ? nullptr : &it->second.record;
}

// An unknown name is logged but not created, so a test must add the cvar with SetCvar beforehand.
inline void CVarSetString(const char* name, const char* value) {
    Note(std::string("CVarSetString ") + name + " " + value);
    if (g_Stub->cvars.count(name))
        g_Stub->SetCvar(name, value);
}

inline float CVarGetFloat(const char* name) {
    Note(std::string("CVarGetFloat ") + name);
    auto it = g_Stub->cvars.find(name);
    return it == g_Stub->cvars.end() ? 0.0f : it->second.record.value;
}

inline void AlertMessage(ALERT_TYPE type, const char* format, ...) {
    Note("AlertMessage");
    char text[1024];
    va_list args;
    va_start(args, format);
    // Text beyond 1023 characters is cut off.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // Other alert types leave only their entry in the call log.
    if (type == at_console)
        g_Stub->alerts.push_back(text);
}

inline int GetUserMsgID(plid_t, const char* name, int* size) {
    Note(std::string("GetUserMsgID ") + name);
    // Lets a test see whether the id is looked up once or again and again.
    ++g_Stub->userMsgQueries;
    if (size != nullptr)
        *size = -1;
    return std::string(name) == "CurWeapon" ? g_Stub->curWeaponMsgId : 0;
}

// The plug-in's cvars with their shipped defaults.
inline void AddDefaultCvars(StubEngine& engine) {
    // SetUp does not call this: without it the cvar map is empty, pointer lookups give null and
    // float reads give 0.
    engine.SetCvar(cvarname::kOn, "1");
    engine.SetCvar(cvarname::kFixOwnPosition, "1");
    engine.SetCvar(cvarname::kEnemySees, "0");
    engine.SetCvar(cvarname::kBeam, "1");
    engine.SetCvar(cvarname::kBeamSize, "1");
    engine.SetCvar(cvarname::kShowOwnBeam, "0");
    engine.SetCvar(cvarname::kDot, "1");
    engine.SetCvar(cvarname::kDotSize, "0.5");
    engine.SetCvar(cvarname::kShowOwnDot, "1");
    engine.SetCvar(cvarname::kDebug, "0");
    engine.SetCvar(cvarname::kAllowSetOff, "1");
}

}  // namespace laser_stub

class LaserStubTest : public ::testing::Test {
protected:
    // A derived fixture that overrides this must call it before touching plug-in state, and must
    // call the base TearDown as well.
    void SetUp() override {
        savedEngfuncs_ = g_engfuncs;
        savedGlobals_ = gpGlobals;
        savedMetaGlobals_ = gpMetaGlobals;
        savedMetaUtil_ = gpMetaUtilFuncs;
        savedSettings_ = g_Settings;
        savedAmmoIdIsFlag_ = g_AmmoIdIsFlag;
        savedBeamModelIndex_ = g_BeamModelIndex;
        savedNextPollTime_ = g_NextPollTime;
        savedFrameHasLasers_ = g_FrameHasLasers;
        savedWatcher_ = g_MessageWatcher;
        savedCurWeaponMsgId_ = g_CurWeaponMsgId;
        for (int i = 0; i < kSlotCount; ++i)
            savedPlayers_[i] = g_Players[i];
        std::copy(g_LaserEntities, g_LaserEntities + kLaserEntityTableSize, savedLaserEntities_);
        savedFrameView_ = g_FrameView;
        savedEffectNames_ = g_EffectNames;

        // Set before anything below can reach a stub, since each one logs through this pointer.
        laser_stub::g_Stub = &engine;
        // string_t values are offsets from this base, so it has to be in place before the first
        // string is made and stay unchanged for the test.
        engine.globals.pStringBase = kStringBase;
        engine.globals.deathmatch = 1.0f;
        engine.globals.time = 10.0f;
        engine.globals.maxClients = kMaxClients;

        enginefuncs_t& f = engine.funcs;
        f.pfnCreateNamedEntity = laser_stub::CreateNamedEntity;
        f.pfnSetModel = laser_stub::SetModel;
        f.pfnAllocString = laser_stub::AllocString;
        f.pfnSetSize = laser_stub::SetSize;
        f.pfnSetOrigin = laser_stub::SetOrigin;
        f.pfnEntOffsetOfPEntity = laser_stub::EntOffsetOfPEntity;
        f.pfnIndexOfEdict = laser_stub::IndexOfEdict;
        f.pfnPEntityOfEntIndex = laser_stub::PEntityOfEntIndex;
        f.pfnCVarGetPointer = laser_stub::CVarGetPointer;
        f.pfnCVarSetString = laser_stub::CVarSetString;
        f.pfnCVarGetFloat = laser_stub::CVarGetFloat;
        f.pfnAlertMessage = laser_stub::AlertMessage;
        engine.metaUtil.pfnGetUserMsgID = laser_stub::GetUserMsgID;

        // The table is copied by value. To swap a call in mid-test, change g_engfuncs; editing
        // engine.funcs after this has no effect.
        g_engfuncs = f;
        gpGlobals = &engine.globals;
        gpMetaGlobals = &engine.metaGlobals;
        gpMetaUtilFuncs = &engine.metaUtil;

        // Filled by position, so a field added or reordered in LaserSettings silently shifts these
        // values.
        g_Settings = LaserSettings{1.0f, 1.0f, true, true, true, false, true, false, true, true, 0};
        g_AmmoIdIsFlag = false;
        g_BeamModelIndex = 0;
        g_NextPollTime = 0.0f;
        g_MessageWatcher = nullptr;
        g_CurWeaponMsgId = 0;
        AllocateEffectNames();  // as every map start does
        ResetPlayerSlots();
        // Drops what the setup itself logged, so tests count from zero. Only the call log is
        // emptied; the strings already allocated must survive.
        engine.calls.clear();
    }

    void TearDown() override {
        for (int i = 0; i < kSlotCount; ++i)
            g_Players[i] = savedPlayers_[i];
        std::copy(savedLaserEntities_, savedLaserEntities_ + kLaserEntityTableSize, g_LaserEntities);
        g_FrameView = savedFrameView_;
        g_EffectNames = savedEffectNames_;
        g_CurWeaponMsgId = savedCurWeaponMsgId_;
        g_MessageWatcher = savedWatcher_;
        g_NextPollTime = savedNextPollTime_;
        g_FrameHasLasers = savedFrameHasLasers_;
        g_BeamModelIndex = savedBeamModelIndex_;
        g_AmmoIdIsFlag = savedAmmoIdIsFlag_;
        g_Settings = savedSettings_;
        gpMetaUtilFuncs = savedMetaUtil_;
        gpMetaGlobals = savedMetaGlobals_;
        gpGlobals = savedGlobals_;
        g_engfuncs = savedEngfuncs_;
        // Cleared last, once the table no longer leads to the stubs.
        laser_stub::g_Stub = nullptr;
    }

    // gpMetaGlobals points at this record during a test, so it holds whatever result the last hook
    // set.
    META_RES LastResult() const { return engine.metaGlobals.mres; }

    // Takes the player at `index` into its slot the way the game does.
    PlayerSlot& Join(int index) {
        edict_t* player = engine.Player(index);
        // The same number picks the edict and the slot, so `index` must be below kSlotCount. The
        // edict is made a living client first, so the slot is handed a filled-in player.
        g_Players[index].PutInServer(player);
        return g_Players[index];
    }

    // Gives a slot live beam and dot entities, as a frame of drawing would.
    void GiveEffects(PlayerSlot& slot) {
        // These run against the installed stub, so their engine calls land in the log; clear it
        // afterwards if the test counts calls.
        slot.beam.Update();
        slot.dot.Update();
    }

    laser_stub::StubEngine engine;

private:
    static constexpr const char* kStringBase = "";

    enginefuncs_t savedEngfuncs_{};
    globalvars_t* savedGlobals_ = nullptr;
    meta_globals_t* savedMetaGlobals_ = nullptr;
    mutil_funcs_t* savedMetaUtil_ = nullptr;
    LaserSettings savedSettings_{};
    bool savedAmmoIdIsFlag_ = false;
    int32_t savedBeamModelIndex_ = 0;
    float savedNextPollTime_ = 0.0f;
    bool savedFrameHasLasers_ = false;
    CBaseMessageHandler* savedWatcher_ = nullptr;
    int32_t savedCurWeaponMsgId_ = 0;
    std::array<PlayerSlot, kSlotCount> savedPlayers_;
    LaserEntity savedLaserEntities_[kLaserEntityTableSize];
    FrameView savedFrameView_;
    EffectNames savedEffectNames_;
};
