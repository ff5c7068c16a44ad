// The index of laser entities against the plain search it replaces: every
// slot in index order, a slot's beam before its dot, the first match winning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "laser/effect_index.h"
#include "laser/visibility.h"
#include "stub_engine_laser.h"

namespace {

// What the filter found before the index existed.
bool ScanForOwner(const edict_t* ent, EffectOwner* owner) {
    *owner = EffectOwner();
    if (ent == nullptr)
        return false;
    for (PlayerSlot& slot : g_Players) {
        if (slot.beam.entity == ent) {
            owner->slot = &slot;
            owner->isBeam = true;
            return true;
        }
        if (slot.dot.entity == ent) {
            owner->slot = &slot;
            owner->isDot = true;
            return true;
        }
    }
    return false;
}

class EffectIndexTest : public LaserStubTest {
protected:
    // Edicts 0 to kCandidates - 1 cover the world, the players and every
    // entity the stub hands out between two rewinds of its free list.
    static constexpr int kCandidates = 200;
    static constexpr int kRewindEvery = 60;

    // Compares the two answers for every candidate entity and for null.
    ::testing::AssertionResult AgreesWithScan(const std::string& after) {
        for (int i = -1; i < kCandidates; ++i) {
            const edict_t* ent = i < 0 ? nullptr : engine.Entity(i);
            EffectOwner fast, plain;
            const bool found = FindEffectOwner(ent, &fast);
            const bool scanned = ScanForOwner(ent, &plain);
            // The table alone, without the check against the handler.
            const int holder = ent == nullptr ? -1 : FindEffectHolder(ent);
            const int scannedHolder =
                scanned ? static_cast<int>(plain.slot - g_Players) * 2 + (plain.isDot ? 1 : 0) : -1;
            if (found != scanned || fast.slot != plain.slot || fast.isBeam != plain.isBeam ||
                fast.isDot != plain.isDot || holder != scannedHolder)
                return ::testing::AssertionFailure()
                       << "entity " << i << " after " << after << ": index says "
                       << (found ? fast.slot - g_Players : -1) << (fast.isDot ? " dot" : " beam")
                       << ", scan says " << (scanned ? plain.slot - g_Players : -1)
                       << (plain.isDot ? " dot" : " beam");
        }
        return ::testing::AssertionSuccess();
    }

    CBaseEffectEntityHandler& Handler(int holder) {
        PlayerSlot& slot = g_Players[EffectHolderSlot(holder)];
        if (EffectHolderIsDot(holder))
            return slot.dot;
        return slot.beam;
    }
};

TEST_F(EffectIndexTest, AgreesWithTheScanOverRandomLifeCycles) {
    std::mt19937 random(20240611u);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    PlayerSlot saved[kSlotCount];

    for (int step = 0; step < 3000; ++step) {
        // The engine reuses freed edicts: handlers that still hold an old
        // pointer (a stale one) then share it with a newly made entity.
        if (step % kRewindEvery == 0)
            engine.nextFree = laser_stub::kFirstFreeEntity;
        const int holder = pick(kSlotCount * 2);
        const int slot = pick(kSlotCount);
        std::string what;
        switch (pick(10)) {
        case 0:
        case 1:
            Handler(holder).Update();
            what = "Update of handler " + std::to_string(holder);
            break;
        case 2:
            Handler(holder).Destroy();
            what = "Destroy of handler " + std::to_string(holder);
            break;
        case 3: {
            const int index = laser_stub::kFirstFreeEntity + pick(40);
            Handler(holder).entity = engine.Entity(index);
            what = "stale pointer " + std::to_string(index) + " in handler " + std::to_string(holder);
            break;
        }
        case 4:
            if (pick(8) == 0) {
                ResetPlayerSlots();
                what = "the map start's reset";
            } else {
                DestroyAllEffects();
                what = "DestroyAllEffects";
            }
            break;
        case 5:
            if (slot > 0 && slot <= kMaxClients) {
                g_Players[slot].PutInServer(engine.Player(slot));
                what = "PutInServer of slot " + std::to_string(slot);
            } else {
                g_Players[slot].Disconnect();
                what = "Disconnect of slot " + std::to_string(slot);
            }
            break;
        case 6:
            g_Players[slot].Disconnect();
            what = "Disconnect of slot " + std::to_string(slot);
            break;
        case 7:
            // Whole slots copied out and back, as a saved state is restored.
            if (pick(2) == 0) {
                for (int i = 0; i < kSlotCount; ++i)
                    saved[i] = g_Players[i];
                what = "a copy of every slot";
            } else {
                for (int i = 0; i < kSlotCount; ++i)
                    g_Players[i] = saved[i];
                what = "every slot put back from the copy";
            }
            break;
        case 8:
            g_Players[slot] = g_Players[pick(kSlotCount)];
            what = "one slot copied over slot " + std::to_string(slot);
            break;
        default:
            if (EffectHolderIsDot(holder))
                g_Players[EffectHolderSlot(holder)].dot = CDotHandler();
            else
                g_Players[EffectHolderSlot(holder)].beam = CBeamHandler();
            what = "a fresh handler " + std::to_string(holder);
            break;
        }
        ASSERT_TRUE(AgreesWithScan(what)) << "step " << step;
    }
}

TEST_F(EffectIndexTest, SharedPointerGoesToTheNextHolderWhenTheFirstLetsGo) {
    edict_t* shared = engine.Entity(150);
    g_Players[9].dot.entity = shared;
    g_Players[4].beam.entity = shared;
    g_Players[4].dot.entity = shared;
    g_Players[20].beam.entity = shared;
    const struct {
        CBaseEffectEntityHandler* released;
        int slot;
        bool isDot;
    } steps[] = {
        {&g_Players[4].beam, 4, true},
        {&g_Players[4].dot, 9, true},
        {&g_Players[9].dot, 20, false},
    };
    EffectOwner owner;
    ASSERT_TRUE(FindEffectOwner(shared, &owner));
    EXPECT_EQ(owner.slot, &g_Players[4]);
    EXPECT_TRUE(owner.isBeam);
    for (const auto& s : steps) {
        s.released->entity = nullptr;
        ASSERT_TRUE(FindEffectOwner(shared, &owner));
        EXPECT_EQ(owner.slot, &g_Players[s.slot]);
        EXPECT_EQ(owner.isDot, s.isDot);
    }
    g_Players[20].beam.entity = nullptr;
    EXPECT_FALSE(FindEffectOwner(shared, &owner));
}

// Entities whose table entries collide and share one probe run: whichever
// leaves first, the others stay reachable and the departed are gone.
TEST_F(EffectIndexTest, EntriesOfOneProbeRunStayReachableWhateverLeavesFirst) {
    // Three entities at home h, two at h + 1 and one at h + 2.
    const int wanted[3] = {3, 2, 1};
    std::vector<edict_t*> byHome[kEffectIndexSize];
    for (int i = 1; i < laser_stub::kEntityCount; ++i)
        byHome[EffectIndexHome(engine.Entity(i))].push_back(engine.Entity(i));
    std::vector<edict_t*> run;
    for (uint32_t h = 0; h < kEffectIndexSize && run.empty(); ++h) {
        bool enough = true;
        for (int k = 0; k < 3; ++k)
            enough = enough && byHome[(h + k) & kEffectIndexMask].size() >= static_cast<size_t>(wanted[k]);
        if (!enough)
            continue;
        for (int k = 0; k < 3; ++k)
            for (int n = 0; n < wanted[k]; ++n)
                run.push_back(byHome[(h + k) & kEffectIndexMask][n]);
    }
    ASSERT_EQ(run.size(), 6u);

    int order[6] = {0, 1, 2, 3, 4, 5};
    do {
        for (int i = 0; i < 6; ++i)
            Handler(i).entity = run[i];
        for (int step = 0; step < 6; ++step) {
            Handler(order[step]).entity = nullptr;
            for (int i = 0; i < 6; ++i) {
                bool gone = false;
                for (int k = 0; k <= step; ++k)
                    gone = gone || order[k] == i;
                ASSERT_EQ(FindEffectHolder(run[i]), gone ? -1 : i) << "entity " << i << " after step " << step;
            }
        }
    } while (std::next_permutation(order, order + 6));
}

TEST_F(EffectIndexTest, HandlersOutsideTheSlotsAreNoOwners) {
    CDotHandler loose;
    loose.entity = engine.Entity(120);
    EffectOwner owner;
    EXPECT_FALSE(FindEffectOwner(engine.Entity(120), &owner));
    CDotHandler copy = loose;
    EXPECT_EQ(copy.entity, engine.Entity(120));
    EXPECT_FALSE(FindEffectOwner(engine.Entity(120), &owner));
}

// Should the table and a handler ever disagree, the handler's pointer wins: a
// table entry for a pointer nobody holds matches nothing, and an entry that
// names the wrong holder still gives the search's answer.
TEST_F(EffectIndexTest, TheHandlersPointerHasTheLastWord) {
    EffectIndexEntry savedTable[kEffectIndexSize];
    std::memcpy(savedTable, g_EffectIndex, sizeof(savedTable));

    edict_t* held = engine.Entity(130);
    edict_t* nobodys = engine.Entity(131);
    g_Players[6].dot.entity = held;
    EffectIndexEntry& entry = g_EffectIndex[EffectIndexHome(held)];
    ASSERT_EQ(entry.entity, held);
    entry.first = 3 * 2;  // slot 3's beam, which holds nothing
    uint32_t free = EffectIndexHome(nobodys);
    while (g_EffectIndex[free].entity != nullptr)
        free = (free + 1) & kEffectIndexMask;
    g_EffectIndex[free] = EffectIndexEntry{nobodys, 1, 2 * 2};

    EffectOwner owner;
    ASSERT_TRUE(FindEffectOwner(held, &owner));
    EXPECT_EQ(owner.slot, &g_Players[6]);
    EXPECT_TRUE(owner.isDot);
    EXPECT_FALSE(FindEffectOwner(nobodys, &owner));

    g_Players[6].dot.entity = nullptr;
    std::memcpy(g_EffectIndex, savedTable, sizeof(savedTable));
}

}  // namespace
