// Mods whose sides are told by the player model's name: Counter-Strike, and
// Opposing Force on capture-the-flag maps. Side 0 means the model does not
// tell; such a player counts as a teammate of everyone.
#include "laser/player_slot.h"
#include "mods/mod_rule_classes.h"

// Counter-Strike models: the terrorists are terror, leet, arctic and
// guerilla; the counter-terrorists urban, gsg9, sas and gign. Only guerilla
// and gign share a first letter, so the second one decides between them.
// Letters are compared as written: "Arctic" is not a terrorist model.
int CMOD_CounterStrike::SideOf(const char* model) {
    if (model == nullptr || model[0] == '\0' || model[1] == '\0')
        return kSideUnknown;
    switch (model[0]) {
    case 'g':
        return model[1] == 'u' ? 2 : 1;
    case 'a':
    case 't':
    case 'l':
        return 2;
    default:
        return 1;
    }
}

int32_t CMOD_CounterStrike::SideOf(const PlayerSlot& slot) {
    return SideOf(UsableSlotModel(&slot));
}

// Opposing Force capture-the-flag: the models of one side start with 'c' or
// 'o', every other model is on the other side.
int CMOD_OP4CTF::SideOf(const char* model) {
    if (model == nullptr || model[0] == '\0')
        return kSideUnknown;
    return (model[0] == 'c' || model[0] == 'o') ? 1 : 2;
}

int32_t CMOD_OP4CTF::SideOf(const PlayerSlot& slot) {
    return SideOf(UsableSlotModel(&slot));
}
