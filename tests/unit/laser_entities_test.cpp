// The table of laser entities by entity number against the plain search it
// stands for: every slot in index order, a slot's beam before its dot, a
// handler holding the entity when its pointer and the serial number it took
// it with are the entity's.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "laser/laser_entities.h"
#include "fake_engine.h"

namespace {

LaserOwner ScanForOwner(const edict_t* ent) {
    if (ent == nullptr)
        return LaserOwner();
    for (int i = 0; i < kSlotCount; ++i) {
        PlayerSlot& slot = g_Players[i];
        if (slot.beam.entity == ent && slot.beam.entitySerial == ent->serialnumber)
            return LaserOwner{&slot, i, false};
        if (slot.dot.entity == ent && slot.dot.entitySerial == ent->serialnumber)
            return LaserOwner{&slot, i, true};
    }
    return LaserOwner();
}

class LaserEntitiesTest : public FakeEngineTest {
protected:
    // Entity numbers on both sides of the table's end.
    static constexpr int kLowFirst = fake::kFirstFreeEntity;
    static constexpr int kHighFirst = kLaserEntityTableSize - 20;
    static constexpr int kSpan = 80;

    ::testing::AssertionResult AgreesWithScan(const std::string& after) {
        for (int first : {0, kLowFirst, kHighFirst}) {
            for (int i = first; i < first + kSpan; ++i) {
                const edict_t* ent = engine.Entity(i);
                const LaserOwner fast = FindLaserOwner(i, ent);
                const LaserOwner plain = ScanForOwner(ent);
                if (fast.slot != plain.slot ||
                    (fast.slot != nullptr && (fast.isDot != plain.isDot || fast.index != plain.index)))
                    return ::testing::AssertionFailure()
                           << "entity " << i << " after " << after << ": table says "
                           << (fast.slot ? fast.slot - g_Players : -1) << (fast.isDot ? " dot" : " beam")
                           << ", scan says " << (plain.slot ? plain.slot - g_Players : -1)
                           << (plain.isDot ? " dot" : " beam");
            }
        }
        return ::testing::AssertionSuccess();
    }

    CBaseEffectEntityHandler& Handler(int slot, bool dot) {
        if (dot)
            return g_Players[slot].dot;
        return g_Players[slot].beam;
    }
};

TEST_F(LaserEntitiesTest, AgreesWithTheScanOverRandomLifeCycles) {
    std::mt19937 random(20261222u);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int slot = 1; slot <= kMaxClients; ++slot)
        Join(slot);

    for (int step = 0; step < 4000; ++step) {
        // Now and then the engine hands out low numbers again, or numbers
        // past the table: edicts still held by a handler get a new serial.
        if (step % 50 == 0)
            engine.nextFree = pick(2) == 0 ? kLowFirst : kHighFirst;
        // Time moves, so the creation budget never keeps a handler waiting
        // for long.
        engine.globals.time += 0.05f;
        const int slot = pick(kSlotCount);
        const bool dot = pick(2) == 1;
        std::string what;
        switch (pick(8)) {
        case 0:
        case 1:
        case 2:
            Handler(slot, dot).Update();
            what = "Update of slot " + std::to_string(slot) + (dot ? " dot" : " beam");
            break;
        case 3:
            Handler(slot, dot).Destroy();
            what = "Destroy of slot " + std::to_string(slot) + (dot ? " dot" : " beam");
            break;
        case 4: {
            // Another plug-in removes the entity: its edict's serial moves on.
            edict_t* held = Handler(slot, dot).entity;
            if (held != nullptr)
                ++held->serialnumber;
            what = "outside removal of slot " + std::to_string(slot) + (dot ? " dot" : " beam");
            break;
        }
        case 5:
            if (pick(6) == 0) {
                ResetPlayerSlots();
                for (int s = 1; s <= kMaxClients; ++s)
                    Join(s);
                what = "the map start's reset";
            } else {
                DestroyAllEffects();
                what = "DestroyAllEffects";
            }
            break;
        case 6:
            if (slot > 0)
                g_Players[slot].PutInServer(engine.Player(slot));
            what = "PutInServer of slot " + std::to_string(slot);
            break;
        default:
            g_Players[slot].Disconnect();
            what = "Disconnect of slot " + std::to_string(slot);
            break;
        }
        ASSERT_TRUE(AgreesWithScan(what)) << "step " << step;
    }
}

TEST_F(LaserEntitiesTest, AHandlerOutsideTheSlotsIsNoOwner) {
    CDotHandler loose;
    engine.nextFree = 120;
    loose.Update();
    ASSERT_NE(loose.entity, nullptr);
    EXPECT_EQ(FindLaserOwner(120, loose.entity).slot, nullptr);
    loose.Forget();
}

// A stale handler letting go of an edict that another handler has taken
// since must leave the other's entry alone.
TEST_F(LaserEntitiesTest, AStaleHolderLettingGoKeepsTheNewHoldersEntry) {
    PlayerSlot& first = Join(3);
    PlayerSlot& second = Join(4);
    engine.nextFree = 130;
    first.dot.Update();
    engine.nextFree = 130;  // the engine hands the same edict out again
    second.beam.Update();
    edict_t* shared = engine.Entity(130);
    ASSERT_EQ(first.dot.entity, shared);
    ASSERT_EQ(second.beam.entity, shared);

    first.dot.Destroy();
    EXPECT_EQ(shared->v.flags & FL_KILLME, 0) << "the stale holder marked another's entity";
    const LaserOwner owner = FindLaserOwner(130, shared);
    EXPECT_EQ(owner.slot, &second);
    EXPECT_FALSE(owner.isDot);
}

}  // namespace
