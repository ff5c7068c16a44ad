// The StartFrame switch poll: when it polls, what it reads, the other laser
// plug-in's cvars, and which effects it removes.
#include "platform/hooks.h"
#include "fake_engine.h"

namespace {

// Each test starts with one active player and two inactive slots, 5 and 0, all holding a beam and
// a dot. A poll must clear the inactive slots whatever the switches say, and the active player's
// effects only as the switches demand.
class SwitchPollTest : public FakeEngineTest {
protected:
    void SetUp() override {
        FakeEngineTest::SetUp();
        engine.AddDefaultCvars();
        g_NextPollTime = 0.0f;  // the first frame polls
        active_ = &Join(2);
        GiveEffects(*active_);
        // An inactive slot that still holds entities, as after a refused or
        // missed take-over.
        GiveEffects(g_Players[5]);
        // Slot 0 is the first of the array, so a removal loop starting at 1 would leave its
        // entities behind.
        GiveEffects(g_Players[0]);
        // Must come last: tests count the engine calls made by StartFrame, and those of this
        // set-up would be counted too.
        engine.calls.clear();
    }

    void ExpectNoInactiveSlotHoldsAnEntity() {
        for (int i = 0; i < kSlotCount; ++i) {
            if (g_Players[i].active)
                continue;
            EXPECT_EQ(g_Players[i].beam.entity, nullptr) << "slot " << i;
            EXPECT_EQ(g_Players[i].dot.entity, nullptr) << "slot " << i;
        }
    }

    // Borrowed from Join, not owned, and set anew for each test.
    PlayerSlot* active_ = nullptr;
};

// The odd values check the conversions on the way into the snapshot: 2.9 becomes debug level 2,
// 0.9 and -1 read as off, 1.5 reads as on. A distance of 750.5 is above 0, so it also turns
// limitDistance on.
TEST_F(SwitchPollTest, PollReadsEverySwitchIntoTheSnapshot) {
    engine.SetCvar(cvarname::kBeamSize, "2.5");
    engine.SetCvar(cvarname::kDotSize, "0.5");
    engine.SetCvar(cvarname::kDebug, "2.9");
    engine.SetCvar(cvarname::kAllowSetOff, "0.9");
    engine.SetCvar(cvarname::kShowOwnBeam, "1");
    engine.SetCvar(cvarname::kShowOwnDot, "0");
    engine.SetCvar(cvarname::kFixOwnPosition, "-1");
    engine.SetCvar(cvarname::kEnemySees, "1.5");
    engine.SetCvar(cvarname::kMaxDistance, "750.5");

    StartFrame();

    EXPECT_EQ(LastResult(), MRES_HANDLED);
    EXPECT_EQ(g_Settings.beamSize, 2.5f);
    EXPECT_EQ(g_Settings.dotSize, 0.5f);
    EXPECT_EQ(g_Settings.debugLevel, 2);
    EXPECT_TRUE(g_Settings.lasersOn);
    EXPECT_TRUE(g_Settings.beamOn);
    EXPECT_TRUE(g_Settings.dotOn);
    EXPECT_FALSE(g_Settings.allowSetOff);
    EXPECT_TRUE(g_Settings.showOwnBeam);
    EXPECT_FALSE(g_Settings.showOwnDot);
    EXPECT_FALSE(g_Settings.fixOwnPosition);
    EXPECT_TRUE(g_Settings.enemySees);
    EXPECT_EQ(g_Settings.maxDistance, 750.5f);
    EXPECT_TRUE(g_Settings.limitDistance);
    // The poll ran at server time 10, and the next is due a quarter of a second later.
    EXPECT_EQ(g_NextPollTime, 10.25f);
}

// A poll shows in the snapshot: the beam size changes before every frame,
// and only a frame that polls takes the new one.
TEST_F(SwitchPollTest, PollsOnlyOnceTheServerTimeIsPastTheNextPollTime) {
    struct Frame {
        float time;
        bool polled;
        float nextPollTime;
    };
    // The comparison is strict, so 10.25 itself does not poll. The next time counts from the frame
    // that polled, not from the time that was due: 10.26 gives 10.51, not 10.50.
    const Frame frames[] = {
        {10.0f, true, 10.25f},
        {10.1f, false, 10.25f},
        {10.25f, false, 10.25f},  // not past it yet
        {10.26f, true, 10.26f + 0.25f},
    };
    float size = 2.0f;
    for (const Frame& f : frames) {
        // The cvar takes 3, 4, 5 and 6 over the four frames. The snapshot stays at 3 through the
        // two frames that do not poll, then jumps to 6.
        size += 1.0f;
        engine.SetCvar(cvarname::kBeamSize, std::to_string(size));
        const float before = g_Settings.beamSize;
        engine.globals.time = f.time;
        StartFrame();
        // The result is the same whether or not the frame polled.
        EXPECT_EQ(LastResult(), MRES_HANDLED) << f.time;
        EXPECT_EQ(g_Settings.beamSize, f.polled ? size : before) << f.time;
        EXPECT_EQ(g_NextPollTime, f.nextPollTime) << f.time;
    }
}

TEST_F(SwitchPollTest, EverySwitchCombinationLeavesNoInactiveSlotWithAnEntity) {
    for (const char* on : {"0", "1"})
        for (const char* beam : {"0", "1"})
            for (const char* dot : {"0", "1"}) {
                SCOPED_TRACE(std::string("on ") + on + " beam " + beam + " dot " + dot);
                // The pass before has emptied these slots, so they are filled again or later
                // combinations would have nothing to remove.
                GiveEffects(g_Players[5]);
                GiveEffects(g_Players[0]);
                // The server time does not move in this loop, so a pass that set the next poll to
                // 10.25 would keep the following one from polling.
                g_NextPollTime = 0.0f;
                engine.SetCvar(cvarname::kOn, on);
                engine.SetCvar(cvarname::kBeam, beam);
                engine.SetCvar(cvarname::kDot, dot);
                StartFrame();
                ExpectNoInactiveSlotHoldsAnEntity();
            }
}

TEST_F(SwitchPollTest, LasersOffRemovesEverythingAndPollsEveryFrame) {
    // Kept here because the slots drop their pointers on removal, while the entities' flags are
    // still to be checked.
    edict_t* beam = active_->beam.entity;
    edict_t* dot = active_->dot.entity;
    engine.SetCvar(cvarname::kOn, "0");

    StartFrame();

    EXPECT_FALSE(g_Settings.lasersOn);
    EXPECT_EQ(active_->beam.entity, nullptr);
    EXPECT_EQ(active_->dot.entity, nullptr);
    // Removal marks the entity with FL_KILLME for the engine to delete later, so its fields can
    // still be read here.
    EXPECT_EQ(beam->v.flags & FL_KILLME, FL_KILLME);
    EXPECT_EQ(dot->v.flags & FL_KILLME, FL_KILLME);
    ExpectNoInactiveSlotHoldsAnEntity();
    // With 0 as the next time, each later frame polls, so lasers switched on again are noticed at
    // the next frame instead of up to a quarter second later.
    EXPECT_EQ(g_NextPollTime, 0.0f);

    // Next frame, barely later: polled again (a new size is read), and the
    // repeated removal pass costs no entity test on slots that hold nothing.
    engine.globals.time = 10.001f;
    engine.SetCvar(cvarname::kBeamSize, "2");
    // Drops the calls of the first removal, so that the count below covers the repeated pass
    // alone.
    engine.calls.clear();
    StartFrame();
    EXPECT_EQ(g_Settings.beamSize, 2.0f);
    EXPECT_EQ(engine.CountCalls("EntOffsetOfPEntity"), 0);
}

TEST_F(SwitchPollTest, BeamOffKeepsTheDotsOfActivePlayersOnly) {
    edict_t* activeDot = active_->dot.entity;
    engine.SetCvar(cvarname::kBeam, "0");

    StartFrame();

    EXPECT_TRUE(g_Settings.lasersOn);
    // Covers the whole array, so the active player's beam must be gone as well.
    for (const PlayerSlot& s : g_Players)
        EXPECT_EQ(s.beam.entity, nullptr);
    EXPECT_EQ(active_->dot.entity, activeDot);
    // The pointer alone would not show that the entity itself was spared from removal.
    EXPECT_EQ(activeDot->v.flags & FL_KILLME, 0);
    ExpectNoInactiveSlotHoldsAnEntity();
    // One effect is still on, so polling keeps its quarter-second pace.
    EXPECT_EQ(g_NextPollTime, 10.25f);
}

// The mirror case: dots go from every slot, beams only from inactive ones.
TEST_F(SwitchPollTest, DotOffKeepsTheBeamsOfActivePlayersOnly) {
    edict_t* activeBeam = active_->beam.entity;
    engine.SetCvar(cvarname::kDot, "0");

    StartFrame();

    for (const PlayerSlot& s : g_Players)
        EXPECT_EQ(s.dot.entity, nullptr);
    EXPECT_EQ(active_->beam.entity, activeBeam);
    ExpectNoInactiveSlotHoldsAnEntity();
    EXPECT_EQ(g_NextPollTime, 10.25f);
}

// lasersOn is a derived value: it needs the main switch and at least one of beam and dot. With
// both off, the poll acts as if the main switch were off, down to polling every frame.
TEST_F(SwitchPollTest, BeamAndDotOffSwitchLasersOffAlthoughTheCvarIsOn) {
    engine.SetCvar(cvarname::kBeam, "0");
    engine.SetCvar(cvarname::kDot, "0");

    StartFrame();

    EXPECT_FALSE(g_Settings.lasersOn);
    // The result is kept in the snapshot only; the cvar still holds what was set.
    EXPECT_EQ(engine.cvars[cvarname::kOn].value, "1");
    EXPECT_EQ(active_->beam.entity, nullptr);
    EXPECT_EQ(active_->dot.entity, nullptr);
    EXPECT_EQ(g_NextPollTime, 0.0f);
}

TEST_F(SwitchPollTest, ActivePlayersKeepTheirEffectsWhileEverythingIsOn) {
    // The same entities must still be there afterwards, not replacements for them.
    edict_t* beam = active_->beam.entity;
    edict_t* dot = active_->dot.entity;
    StartFrame();
    EXPECT_EQ(active_->beam.entity, beam);
    EXPECT_EQ(active_->dot.entity, dot);
    ExpectNoInactiveSlotHoldsAnEntity();
}

// Two steps work together: FindForeignLaserCvars looks the cvars up, and each poll sets those it
// found to 0. A cvar that appears between look-ups is left alone until the next one.
TEST_F(SwitchPollTest, OtherLaserPluginsCvarsAreSwitchedOffWhenTheyExist) {
    engine.SetCvar("glowstreak_on", "1");
    engine.SetCvar("glowstreak_dot", "1");
    FindForeignLaserCvars();  // as at attach and map start

    StartFrame();

    EXPECT_EQ(engine.cvars["glowstreak_on"].value, "0");
    EXPECT_EQ(engine.cvars["glowstreak_dot"].value, "0");
    EXPECT_EQ(engine.cvars.count("glowstreak_beam"), 0u);  // nothing created
    EXPECT_EQ(engine.CountCalls("CVarSetString glowstreak_beam"), 0);

    // Set back at every poll, without looking any of them up again.
    engine.SetCvar("glowstreak_on", "1");
    engine.SetCvar("glowstreak_beam", "1");  // its plug-in loaded after the look-up
    engine.calls.clear();
    // Past the 10.25 set by the first poll, so this frame polls; the next poll is then due at
    // 11.25, which 12 passes below.
    engine.globals.time = 11.0f;
    StartFrame();
    EXPECT_EQ(engine.cvars["glowstreak_on"].value, "0");
    EXPECT_EQ(engine.CountCalls("CVarGetPointer"), 0);
    EXPECT_EQ(engine.cvars["glowstreak_beam"].value, "1") << "caught at the next look-up only";
    FindForeignLaserCvars();
    engine.globals.time = 12.0f;
    StartFrame();
    EXPECT_EQ(engine.cvars["glowstreak_beam"].value, "0");
}

TEST_F(SwitchPollTest, NothingIsPolledOutsideMultiplayer) {
    engine.globals.deathmatch = 0.0f;
    // A poll is due, and both cvars differ from the snapshot, so a poll that ran would show in the
    // settings and would remove the effects.
    engine.SetCvar(cvarname::kOn, "0");
    engine.SetCvar(cvarname::kBeamSize, "3");
    const LaserSettings before = g_Settings;

    StartFrame();

    EXPECT_EQ(LastResult(), MRES_IGNORED);
    // The multiplayer check comes before any engine call, so not even a cvar is read.
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_EQ(g_Settings.lasersOn, before.lasersOn);
    EXPECT_EQ(g_Settings.beamSize, before.beamSize);
    EXPECT_NE(active_->beam.entity, nullptr);
    EXPECT_EQ(g_NextPollTime, 0.0f);
}

}  // namespace
