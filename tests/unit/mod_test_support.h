// Players for the mod handler tests: a few entities with teams and "model"
// values on the stub engine, and active slots that hold them. Entity 0 is
// the world.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "laser/mod_rules.h"
#include "laser/player_slot.h"
#include "mods/map_detection.h"
#include "mods/mod_rule_classes.h"
#include "mods/mod_select.h"
#include "stub_engine_mods.h"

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

class ModFixture : public ::testing::Test {
protected:
    void SetUp() override {
        memset(static_cast<void*>(edicts_), 0, sizeof(edicts_));
        engine_.state().world = &edicts_[0];
        for (int i = 0; i <= kPlayers; ++i) {
            slots_[i].active = true;
            slots_[i].edict = &edicts_[i];
        }
        savedHandler_ = g_ModHandler;
        g_ModHandler = nullptr;
        savedModId_ = g_ModId;
        memcpy(savedAllies_, g_TeamAllies, sizeof(savedAllies_));
        memset(g_TeamAllies, 0, sizeof(g_TeamAllies));
        savedDetect_ = g_TfDetectEntity;
        g_TfDetectEntity = nullptr;
        savedCtf_ = g_CtfMode;
        g_CtfMode = false;
    }
    void TearDown() override {
        DestroyModHandler();
        g_ModHandler = savedHandler_;
        g_ModId = savedModId_;
        memcpy(g_TeamAllies, savedAllies_, sizeof(savedAllies_));
        g_TfDetectEntity = savedDetect_;
        g_CtfMode = savedCtf_;
    }

    // Player k (1 to kPlayers) with a team and a model value.
    PlayerSlot* Player(int k, int team, const char* model = "") {
        edicts_[k].v.team = team;
        stub_mods::InfoEntry& info = engine_.state().info[&edicts_[k]];
        info.hasBuffer = true;
        info.hasModel = true;
        info.model = model;
        return &slots_[k];
    }
    PlayerSlot* Player(int k) { return &slots_[k]; }
    edict_t* Entity(int k) { return &edicts_[k]; }
    PlayerSlot* WorldSlot() { return &slots_[0]; }

    stub_mods::StubEngineMods engine_;
    edict_t edicts_[kPlayers + 1];
    PlayerSlot slots_[kPlayers + 1];

private:
    CBaseMODHandler* savedHandler_ = nullptr;
    int32_t savedModId_ = 0;
    int32_t savedAllies_[4] = {};
    edict_t* savedDetect_ = nullptr;
    bool savedCtf_ = false;
};

}  // namespace mod_test
