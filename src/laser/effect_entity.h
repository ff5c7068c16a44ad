// The two engine entities that draw a laser: a beam from the aimed point back
// to the gun and a glowing dot on the aimed point. Every Update writes every
// field the handler is responsible for; of the entity's state it keeps only
// the place it last linked it at, so that an entity that did not move is not
// linked again.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/platform.h"
#include "sdk/sdk.h"

class CBaseEffectEntityHandler {
public:
    constexpr CBaseEffectEntityHandler() = default;

    // Slot order matters to nobody outside, but keep it: Create, Update,
    // Destroy. There is deliberately no virtual destructor: handlers are
    // embedded in the player slots and never deleted through a base pointer.
    virtual void Create() = 0;
    virtual void Update() = 0;
    virtual void Destroy();

    // True when the handler holds an entity that is still the one it was
    // given: set, not the world, not freed, and with the serial number it had
    // then. Another plug-in or the game may remove our entity, and the engine
    // hands the edict to the next entity it makes; such an edict is not ours.
    bool HasEntity() const;

    // Takes `newEntity` (fresh from the engine) as this handler's entity,
    // remembering its serial number, and lists it where the visibility
    // filter finds laser entities. Null leaves the handler without entity.
    void Hold(edict_t* newEntity);
    // Lets go of the entity without asking for its removal (the map that
    // owned it is gone, or it was marked for removal just before).
    void Forget();
    // At a map start: the previous map's entity is gone with it (forgotten,
    // not destroyed), and the new map's clock starts a new creation budget.
    void StartMap();

    edict_t* entity = nullptr;
    int32_t entityNumber = 0;  // the engine's index of `entity`
    int32_t entitySerial = 0;  // its serial number when it was taken
    int32_t width = 0;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    int32_t brightness = 0;
    Vector origin;

    // Entities asked for in the current half second, and when it began: a
    // freed edict is reused only half a second later, so a handler that made
    // its entity every frame (a weapon switched every frame) would hold
    // dozens.
    float creationWindowStart = 0.0f;
    int32_t creationsInWindow = 0;

    // The origin and box this handler last linked its entity with, and
    // whether it has linked this entity at all: a handler that takes an
    // entity starts unlinked, so every new entity is linked once. The
    // absolute box the game gave the entity at that link tells whether
    // anybody linked it since (another plug-in's or the game's SetOrigin or
    // SetSize): the engine then files it where they put it.
    Vector linkedOrigin;
    Vector linkedMins;
    Vector linkedMaxs;
    Vector linkedAbsMin;
    Vector linkedAbsMax;
    bool linked = false;

protected:
    ~CBaseEffectEntityHandler() = default;

    // The part of Create both effects share: removes a still existing entity,
    // lets go of an edict that is no longer ours, sets `brightness` and, if
    // the map's names exist and the creation budget allows, takes a new
    // entity of class `className` from the engine. Returns it, or null: the
    // handler then stays without entity and asks again at its next Update.
    edict_t* CreateNamed(string_t className);

    // The part of Update both effects share: creates the entity when the
    // handler has none and writes the colour. Returns the entity's fields to
    // write the rest into, or null when there is no entity (yet).
    entvars_t* PrepareUpdate();

    // Links the entity where its `origin`, `mins` and `maxs` now put it, with
    // the one engine call that does it: pfnSetSize when the box changed
    // (`hasBox`: the handler sets one), which links at the origin already
    // written, else pfnSetOrigin when the origin moved. Nothing when neither
    // changed since the last link: each link costs the engine a search of
    // the map's leafs and the game a call of its own.
    void Relink(const entvars_t& v, bool hasBox);

private:
    // Whether the churn budget lets Create ask the engine for an entity now;
    // counts the request. A refused one counts too: the engine takes an edict
    // for it and frees it again, and that edict waits like any other.
    bool TakeCreation();
};

// The flag the game gives its own short-lived beams (never kept in a saved
// game); the beam and the dot carry it too.
constexpr int kSpawnflagTemporary = 0x8000;

// How many entities a handler may create within kCreationWindow seconds
// before it waits for the window to end. Normal play (deaths, switches at a
// human pace, map changes) never comes near it.
constexpr int32_t kCreationBudget = 3;
constexpr float kCreationWindow = 0.5f;

class CBeamHandler final : public CBaseEffectEntityHandler {
public:
    constexpr CBeamHandler() = default;

    void Create() override;
    void Update() override;

    void SetPoints(const Vector& start, const Vector& end);
    void SetEndEntity(edict_t* endEntity, int32_t attachment);

    Vector endPoint;
    edict_t* endEntity = nullptr;
    int32_t endAttachment = -1;
    int32_t endEntityIndex = 0;
};

class CDotHandler final : public CBaseEffectEntityHandler {
public:
    constexpr CDotHandler() = default;

    void Create() override;
    void Update() override;
};

// A client receives a beam's scale as one byte and draws the beam scale / 10
// units wide. A larger scale would arrive as its low 8 bits (300 as 44, a
// wide beam turned thin), so the widest the network carries is sent instead.
constexpr float kWidestBeamScale = 255.0f;

// Sprite paths and the beam sprite's model index of the current map.
extern const char* g_BeamSpritePath;
extern const char* g_DotSpritePath;
extern int32_t g_BeamModelIndex;

// The names the engine keeps of our entities (class names, the beam's model)
// and the sprite paths it keeps from the precache, as strings the engine
// owns: an entity or the precache list may outlive this library (a forced
// unload), and must not point into it then. Made once per map by
// AllocateEffectNames; 0 before the first map start.
struct EffectNames {
    string_t beamClass = 0;
    string_t dotClass = 0;
    string_t beamSprite = 0;
    string_t dotSprite = 0;
};
extern EffectNames g_EffectNames;

// Asks the engine for this map's copies of the names (the engine frees its
// strings with the map). Called at every map start, before the precache.
void AllocateEffectNames();

// The very floats the engine would be given: a changed bit (-0 for 0, one
// NaN for another) links again, as any change did before.
inline bool SameFloats(const Vector& a, const Vector& b) {
    return std::memcmp(&a, &b, sizeof(Vector)) == 0;
}

// In the header: each Update runs it once a frame for every shown laser,
// and a call of its own would cost a still entity as much as the compare.
inline void CBaseEffectEntityHandler::Relink(const entvars_t& v, bool hasBox) {
    const bool ours = linked && SameFloats(v.absmin, linkedAbsMin) && SameFloats(v.absmax, linkedAbsMax);
    const bool boxChanged = hasBox && (!ours || !SameFloats(v.mins, linkedMins) || !SameFloats(v.maxs, linkedMaxs));
    if (boxChanged)
        g_engfuncs.pfnSetSize(entity, v.mins, v.maxs);
    else if (!ours || !SameFloats(v.origin, linkedOrigin))
        g_engfuncs.pfnSetOrigin(entity, v.origin);
    else
        return;
    linked = true;
    linkedOrigin = v.origin;
    linkedMins = v.mins;
    linkedMaxs = v.maxs;
    linkedAbsMin = v.absmin;
    linkedAbsMax = v.absmax;
}
