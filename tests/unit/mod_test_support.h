// Players for the mod handler tests: a few entities with teams and "model"
// values on the fake engine, and active slots of their own that hold them.
// Entity 0 is the world.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "laser/mod_rules.h"
#include "laser/player_slot.h"
#include "mods/map_detection.h"
#include "mods/mod_rule_classes.h"
#include "mods/mod_select.h"
#include "fake_engine.h"

namespace mod_test {

// True when `handler` is an object of class T (classes without data: the
// virtual table pointer tells them apart, and the plug-in has no RTTI).
template <typename T>
bool IsA(const CBaseMODHandler* handler) {
    if (handler == nullptr)
        return false;
    T probe;
    return memcmp(static_cast<const void*>(handler), static_cast<const void*>(&probe), sizeof(void*)) == 0;
}

constexpr int kPlayers = 6;

class ModFixture : public FakeEngineTest {
protected:
    void SetUp() override {
        FakeEngineTest::SetUp();
        for (int i = 0; i <= kPlayers; ++i) {
            slots_[i].active = true;
            slots_[i].edict = engine.Entity(i);
        }
        memset(g_TeamAllies, 0, sizeof(g_TeamAllies));
        g_TfDetectEntity = nullptr;
        g_CtfMode = false;
    }

    // Player k (1 to kPlayers) with a team and a model value.
    PlayerSlot* Player(int k, int team, const char* model = "") {
        engine.Entity(k)->v.team = team;
        engine.SetPlayerModel(engine.Entity(k), model);
        return &slots_[k];
    }
    PlayerSlot* Player(int k) { return &slots_[k]; }
    edict_t* Entity(int k) { return engine.Entity(k); }
    PlayerSlot* WorldSlot() { return &slots_[0]; }

    PlayerSlot slots_[kPlayers + 1];
};

}  // namespace mod_test
