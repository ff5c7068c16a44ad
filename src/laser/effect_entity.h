// The two engine entities that draw a laser: a beam from the aimed point back
// to the gun and a glowing dot on the aimed point. A handler keeps no copy of
// the entity's state; every Update writes every field it is responsible for.
#pragma once

#include <cstdint>

#include "laser/effect_index.h"
#include "sdk/sdk.h"

// The entity pointer of a handler. It reads like a plain `edict_t*`; every
// write that changes it is reported to the index of laser entities first, so
// the index stays in step with whatever writes it (Create, Destroy, the map
// start's reset, a copy of a whole slot).
class EffectEntityRef {
public:
    constexpr EffectEntityRef() = default;
    EffectEntityRef(const EffectEntityRef& other) : pointer_(nullptr) { *this = other.pointer_; }

    EffectEntityRef& operator=(edict_t* entity) {
        if (entity != pointer_) {
            NoteEffectEntityChange(this, pointer_, entity);
            pointer_ = entity;
        }
        return *this;
    }
    EffectEntityRef& operator=(const EffectEntityRef& other) { return *this = other.pointer_; }

    operator edict_t*() const { return pointer_; }
    edict_t* operator->() const { return pointer_; }
    edict_t* get() const { return pointer_; }

private:
    edict_t* pointer_ = nullptr;
};

class CBaseEffectEntityHandler {
public:
    constexpr CBaseEffectEntityHandler() = default;

    // Slot order matters to nobody outside, but keep it: Create, Update,
    // Destroy. There is deliberately no virtual destructor: handlers are
    // embedded in the player slots and never deleted through a base pointer.
    virtual void Create() = 0;
    virtual void Update() = 0;
    virtual void Destroy();

    // True when `entity` is set and is not the world.
    bool HasEntity() const;

    EffectEntityRef entity;
    int32_t width = 0;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    int32_t brightness = 0;
    Vector origin;

protected:
    ~CBaseEffectEntityHandler() = default;
};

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

// Sprite paths and the beam sprite's model index of the current map.
extern const char* g_BeamSpritePath;
extern const char* g_DotSpritePath;
extern int32_t g_BeamModelIndex;
