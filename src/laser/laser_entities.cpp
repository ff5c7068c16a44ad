#include "laser/laser_entities.h"

#include "laser/effect_entity.h"
#include "laser/player_slot.h"

// Zero-initialised: no laser exists when the library is loaded.
LaserEntity g_LaserEntities[kLaserEntityTableSize];

namespace {

// The number of the slot that embeds `handler`, or -1 for a handler kept
// elsewhere. Asked only when a handler takes an entity, which is rare.
int SlotOf(const CBaseEffectEntityHandler& handler, bool* isDot) {
    for (int i = 0; i < kSlotCount; ++i) {
        if (&handler == &g_Players[i].beam || &handler == &g_Players[i].dot) {
            *isDot = &handler == &g_Players[i].dot;
            return i;
        }
    }
    return -1;
}

bool InTable(int32_t number) {
    return number >= 0 && number < kLaserEntityTableSize;
}

}  // namespace

void ListLaserEntity(const CBaseEffectEntityHandler& handler) {
    if (handler.entity == nullptr || !InTable(handler.entityNumber))
        return;
    bool isDot = false;
    const int owner = SlotOf(handler, &isDot);
    if (owner < 0)
        return;
    g_LaserEntities[handler.entityNumber] =
        LaserEntity{handler.entity, handler.entitySerial, static_cast<uint8_t>(owner), isDot};
}

void UnlistLaserEntity(const CBaseEffectEntityHandler& handler) {
    if (handler.entity == nullptr || !InTable(handler.entityNumber))
        return;
    LaserEntity& entry = g_LaserEntities[handler.entityNumber];
    // A handler still holding an edict that was removed and given to another
    // handler since must not take that handler's entry away.
    if (entry.entity == handler.entity && entry.serial == handler.entitySerial)
        entry = LaserEntity();
}

void ClearLaserEntities() {
    for (LaserEntity& entry : g_LaserEntities)
        entry = LaserEntity();
}

LaserOwner SearchLaserOwner(const edict_t* ent) {
    if (ent == nullptr)
        return LaserOwner();
    for (int i = 0; i < kSlotCount; ++i) {
        PlayerSlot& slot = g_Players[i];
        if (slot.beam.entity == ent && ent->serialnumber == slot.beam.entitySerial)
            return LaserOwner{&slot, i, false};
        if (slot.dot.entity == ent && ent->serialnumber == slot.dot.entitySerial)
            return LaserOwner{&slot, i, true};
    }
    return LaserOwner();
}
