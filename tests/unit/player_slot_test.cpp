// Player slots and their hooks: look-up, the alive test, taking players in
// and out, bots, broadcast proxies, the map-start reset and the detach sweep.
#include <cmath>
#include <limits>
#include <string>

#include "platform/hooks.h"
#include "fake_engine.h"

namespace {

using PlayerSlotTest = FakeEngineTest;

// Null, the world and entity indexes past 32 all come back as slot 0, so callers get a usable slot
// for whatever they pass and have to tell the fallback from a player themselves. Index 33 is the
// first one beyond the players.
TEST_F(PlayerSlotTest, LookUpMapsPlayersToTheirSlotAndEverythingElseToSlotZero) {
    struct Case {
        const char* what;
        edict_t* entity;
        int slot;
    };
    const Case cases[] = {
        {"null", nullptr, 0},
        {"world", engine.World(), 0},
        {"first player", engine.Entity(1), 1},
        {"last player", engine.Entity(32), 32},
        {"index 33", engine.Entity(33), 0},
        {"far entity", engine.Entity(150), 0},
    };
    // Addresses are compared, not contents: hooks write through the returned pointer, so an equal
    // copy of the slot would not do.
    for (const Case& c : cases)
        EXPECT_EQ(GetPlayerSlot(c.entity), &g_Players[c.slot]) << c.what;
}

// The look-up goes by entity index alone. A joining player needs this, because the slot is still
// inactive when the join has to find it.
TEST_F(PlayerSlotTest, LookUpIgnoresWhetherTheSlotIsActive) {
    EXPECT_FALSE(g_Players[4].active);
    EXPECT_EQ(GetPlayerSlot(engine.Entity(4)), &g_Players[4]);
}

// The slot is first filled with values the reset must replace, and the entity pointers are kept
// aside, since the slot forgets them but their flags still have to be read at the end.
TEST_F(PlayerSlotTest, MapStartResetEmptiesEverySlotAndForgetsItsEntities) {
    PlayerSlot& slot = Join(6);
    GiveEffects(slot);
    edict_t* beam = slot.beam.entity;
    edict_t* dot = slot.dot.entity;
    slot.weaponId = 12;
    slot.showLasers = false;
    slot.laserAllowed = false;
    // A value that is neither the zero of a new slot nor the MRES_HANDLED of a join, so finding it
    // again after the reset proves that the field was not written.
    for (PlayerSlot& s : g_Players)
        s.hookResult = MRES_SUPERCEDE;
    // Shows that the reset numbers the slots itself, slot 0 included, instead of relying on the
    // index they already hold.
    g_Players[0].index = 99;

    ResetPlayerSlots();

    for (int i = 0; i < kSlotCount; ++i) {
        const PlayerSlot& s = g_Players[i];
        EXPECT_EQ(s.index, i);
        EXPECT_EQ(s.weaponId, -1);
        EXPECT_TRUE(s.showLasers);
        EXPECT_TRUE(s.laserAllowed);
        EXPECT_FALSE(s.active);
        EXPECT_EQ(s.edict, nullptr);
        EXPECT_EQ(s.beam.entity, nullptr);
        EXPECT_EQ(s.dot.entity, nullptr);
        EXPECT_EQ(s.hookResult, MRES_SUPERCEDE);  // left alone
    }
    // The old map's entities are gone with it; nothing is written to them.
    EXPECT_EQ(beam->v.flags & FL_KILLME, 0);
    EXPECT_EQ(dot->v.flags & FL_KILLME, 0);
}

TEST_F(PlayerSlotTest, PutInServerTakesThePlayer) {
    PlayerSlot& slot = g_Players[3];
    // Both fields start away from what a join gives, so the checks below see real writes:
    // showLasers goes from false to true and weaponId from 4 to -1.
    slot.showLasers = false;
    slot.weaponId = 4;
    edict_t* player = engine.Player(3);

    slot.PutInServer(player);

    EXPECT_TRUE(slot.active);
    EXPECT_EQ(slot.edict, player);
    EXPECT_TRUE(slot.showLasers);
    EXPECT_EQ(slot.weaponId, -1);
    EXPECT_EQ(slot.hookResult, MRES_HANDLED);
}

// A slot can be taken twice with no disconnect between. The second join must remove the effects of
// the first, or the slot would drop its pointers and leave the entities behind in the game.
TEST_F(PlayerSlotTest, SecondPutInServerStartsTheSlotAfresh) {
    PlayerSlot& slot = Join(3);
    GiveEffects(slot);
    edict_t* beam = slot.beam.entity;
    edict_t* dot = slot.dot.entity;
    slot.weaponId = 9;
    slot.showLasers = false;

    slot.PutInServer(engine.Entity(3));

    EXPECT_TRUE(slot.active);
    EXPECT_EQ(slot.beam.entity, nullptr);
    EXPECT_EQ(slot.dot.entity, nullptr);
    // Removal sets FL_KILLME on the entity and leaves the freeing to the engine. The edict can
    // therefore still be read here through the pointer saved before the call.
    EXPECT_EQ(beam->v.flags & FL_KILLME, FL_KILLME);
    EXPECT_EQ(dot->v.flags & FL_KILLME, FL_KILLME);
    EXPECT_EQ(slot.weaponId, -1);
    EXPECT_TRUE(slot.showLasers);
    EXPECT_EQ(slot.hookResult, MRES_HANDLED);
}

// A refused join still removes held effects but leaves the other fields as they were: showLasers
// stays false and weaponId stays 4, where an accepted join would give true and -1.
TEST_F(PlayerSlotTest, BroadcastProxyIsRefusedAndItsLeavingRemovesNothing) {
    edict_t* proxy = engine.Player(8);
    proxy->v.flags |= FL_PROXY;
    PlayerSlot& slot = g_Players[8];
    slot.showLasers = false;
    slot.weaponId = 4;
    // An entity still held from before is removed whatever the outcome.
    slot.dot.Update();
    edict_t* oldDot = slot.dot.entity;

    ClientPutInServer(proxy);

    EXPECT_EQ(LastResult(), MRES_IGNORED);
    EXPECT_FALSE(slot.active);
    EXPECT_EQ(slot.edict, nullptr);
    EXPECT_FALSE(slot.showLasers);
    EXPECT_EQ(slot.weaponId, 4);
    EXPECT_EQ(slot.dot.entity, nullptr);
    EXPECT_EQ(oldDot->v.flags & FL_KILLME, FL_KILLME);

    // Empties the call log, so that the count below covers the proxy's leaving alone and not the
    // dot created earlier.
    engine.calls.clear();
    ClientDisconnect(proxy);
    EXPECT_EQ(LastResult(), MRES_IGNORED);
    EXPECT_EQ(slot.weaponId, 4);
    EXPECT_EQ(engine.CountCalls("CreateNamedEntity"), 0);
}

TEST_F(PlayerSlotTest, EntitiesOutsideThePlayerRangeAreRefused) {
    // The cast gives the braced list a single element type; a bare nullptr beside edict_t pointers
    // would not let the compiler deduce one. All three entities map to slot 0, which must not
    // become active through them.
    for (edict_t* entity : {static_cast<edict_t*>(nullptr), engine.World(), engine.Entity(33)}) {
        ClientPutInServer(entity);
        EXPECT_EQ(LastResult(), MRES_IGNORED);
        EXPECT_FALSE(g_Players[0].active);
    }
}

TEST_F(PlayerSlotTest, PlayersAreRefusedBeforeTheFirstMapStart) {
    // At load no map has started and every slot's index is still 0, as the
    // fallback slot's is.
    g_MapStarted = false;
    // Default-built slots bring back the state at load. Entity 1 would otherwise be a valid
    // player, so the refusal here comes from the missing map start and not from the entity.
    for (PlayerSlot& s : g_Players)
        s = PlayerSlot();

    ClientPutInServer(engine.Player(1));

    EXPECT_EQ(LastResult(), MRES_IGNORED);
    EXPECT_FALSE(g_Players[1].active);
    EXPECT_EQ(g_Players[1].edict, nullptr);
}

TEST_F(PlayerSlotTest, ClientPutInServerReportsTheSlotsResult) {
    ClientPutInServer(engine.Player(2));
    EXPECT_EQ(LastResult(), MRES_HANDLED);
    EXPECT_TRUE(g_Players[2].active);
}

// Leaving clears what belongs to the visit, the player, effects and weapon, but keeps the slot's
// number and showLasers. A join sets showLasers to true again, so the kept value lasts only until
// then.
TEST_F(PlayerSlotTest, DisconnectReleasesTheSlot) {
    PlayerSlot& slot = Join(5);
    GiveEffects(slot);
    edict_t* beam = slot.beam.entity;
    slot.weaponId = 3;
    slot.showLasers = false;

    ClientDisconnect(engine.Entity(5));

    EXPECT_EQ(LastResult(), MRES_HANDLED);
    EXPECT_FALSE(slot.active);
    EXPECT_EQ(slot.edict, nullptr);
    EXPECT_EQ(slot.beam.entity, nullptr);
    EXPECT_EQ(slot.dot.entity, nullptr);
    EXPECT_EQ(beam->v.flags & FL_KILLME, FL_KILLME);
    EXPECT_EQ(slot.weaponId, -1);
    EXPECT_EQ(slot.index, 5);
    EXPECT_FALSE(slot.showLasers);  // the viewer's wish survives leaving
}

TEST_F(PlayerSlotTest, DisconnectOfAnInactiveSlotChangesNothing) {
    PlayerSlot& slot = g_Players[7];
    slot.weaponId = 2;
    // The slot holds a stale result on purpose. The hook must report MRES_IGNORED for an inactive
    // slot instead of passing on what an earlier call left there.
    slot.hookResult = MRES_SUPERCEDE;

    ClientDisconnect(engine.Player(7));

    EXPECT_EQ(LastResult(), MRES_IGNORED);
    EXPECT_EQ(slot.weaponId, 2);
    EXPECT_EQ(slot.hookResult, MRES_SUPERCEDE);
}

TEST_F(PlayerSlotTest, FakeClientIsTakenAtCreation) {
    edict_t* bot = engine.Player(4);
    bot->v.flags |= FL_FAKECLIENT;
    edict_t* engineResult = bot;
    // orig_ret points at the variable that holds the engine's return value, not at the bot itself,
    // so the hook has to go through two pointers. The variable must outlive the call.
    engine.meta.orig_ret = &engineResult;

    // The null return does not replace the engine's bot: Metamod uses a hook's own return value
    // only with MRES_OVERRIDE or MRES_SUPERCEDE, and the result here is MRES_HANDLED.
    EXPECT_EQ(CreateFakeClient_Post("bot"), nullptr);
    EXPECT_EQ(LastResult(), MRES_HANDLED);
    EXPECT_TRUE(g_Players[4].active);
    EXPECT_EQ(g_Players[4].edict, bot);

    // Its ClientPutInServer, when the game sends one, takes it the same way.
    g_Players[4].weaponId = 6;
    ClientPutInServer(bot);
    EXPECT_EQ(LastResult(), MRES_HANDLED);
    EXPECT_EQ(g_Players[4].weaponId, -1);
}

// The permission comes from emberline_laser_default at every way in, read
// once: a later change of the cvar leaves a player who is in alone.
TEST_F(PlayerSlotTest, EveryJoinTakesTheLaserPermissionFromTheDefault) {
    struct Way {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; they reach
        // the engine through globals.
        void (*join)(edict_t* player);
    };
    const Way ways[] = {
        {"ClientPutInServer", [](edict_t* p) { ClientPutInServer(p); }},
        {"CreateFakeClient", [](edict_t* p) {
             p->v.flags |= FL_FAKECLIENT;
             edict_t* result = p;
             gpMetaGlobals->orig_ret = &result;
             CreateFakeClient_Post("bot");
         }},
        {"PlayerPostThink", [](edict_t* p) {
             // A fake client can also come in on its first think, which covers a bot that neither
             // of the other two hooks took.
             p->v.flags |= FL_FAKECLIENT;
             PlayerPostThink(p);
         }},
    };
    // The laser is allowed from 1 upwards, not for whatever is non-zero: 0.9 and -1 both leave it
    // off, while 2 turns it on.
    const struct {
        const char* value;
        bool allowed;
    } defaults[] = {{"1", true}, {"0", false}, {"0.9", false}, {"2", true}, {"-1", false}};
    for (const Way& way : ways) {
        for (const auto& d : defaults) {
            SCOPED_TRACE(std::string(way.name) + " with " + d.value);
            ResetPlayerSlots();
            engine.SetCvar(cvarname::kLaserDefault, d.value);
            edict_t* player = engine.Player(5);
            // Assigned rather than added to, so that FL_FAKECLIENT set by an earlier way of
            // joining does not carry over into this one.
            player->v.flags = FL_CLIENT;
            way.join(player);
            ASSERT_TRUE(g_Players[5].active);
            EXPECT_EQ(g_Players[5].laserAllowed, d.allowed);
            // The default is turned to its opposite and the player thinks once more. If thinking
            // read the cvar again for a player who is already in, the permission would flip here.
            engine.SetCvar(cvarname::kLaserDefault, d.allowed ? "0" : "1");
            PlayerPostThink(player);
            EXPECT_EQ(g_Players[5].laserAllowed, d.allowed);
        }
    }
}

// The bot can be missing in three ways: a null result, a result that is the world, and no pointer
// to a result at all. The last must be tested before it is followed.
TEST_F(PlayerSlotTest, FakeClientHookIgnoresAMissingBot) {
    edict_t* engineResult = nullptr;
    engine.meta.orig_ret = &engineResult;
    EXPECT_EQ(CreateFakeClient_Post("bot"), nullptr);
    EXPECT_EQ(LastResult(), MRES_IGNORED);

    engineResult = engine.World();
    EXPECT_EQ(CreateFakeClient_Post("bot"), nullptr);
    EXPECT_EQ(LastResult(), MRES_IGNORED);

    engine.meta.orig_ret = nullptr;
    EXPECT_EQ(CreateFakeClient_Post("bot"), nullptr);
    EXPECT_EQ(LastResult(), MRES_IGNORED);
    EXPECT_FALSE(g_Players[0].active);
}

TEST_F(PlayerSlotTest, HooksStandAsideOutsideMultiplayer) {
    // Player 2 is in before deathmatch goes to 0, so the disconnect hook has something it could
    // release and the test can see that it does not.
    PlayerSlot& slot = Join(2);
    engine.globals.deathmatch = 0.0f;
    engine.calls.clear();

    ClientPutInServer(engine.Player(3));
    EXPECT_EQ(LastResult(), MRES_IGNORED);
    ClientDisconnect(engine.Entity(2));
    EXPECT_EQ(LastResult(), MRES_IGNORED);
    edict_t* engineResult = engine.Player(4);
    engine.meta.orig_ret = &engineResult;
    EXPECT_EQ(CreateFakeClient_Post("bot"), nullptr);
    EXPECT_EQ(LastResult(), MRES_IGNORED);

    EXPECT_TRUE(slot.active);
    EXPECT_FALSE(g_Players[3].active);
    EXPECT_FALSE(g_Players[4].active);
    EXPECT_TRUE(engine.calls.empty());
}

TEST_F(PlayerSlotTest, IsAliveNeedsAnActiveLivingTargetablePlayer) {
    struct Case {
        const char* what;
        float health;
        int deadflag;
        int extraFlags;
        bool alive;
    };
    // The limit is health above 0, so 0.5 counts as alive and 0 does not. NaN compares false with
    // everything: health > 0 rejects it, while a test for health <= 0 would let it through as
    // alive.
    const Case cases[] = {
        {"full health", 100.0f, DEAD_NO, 0, true},
        {"half a point", 0.5f, DEAD_NO, 0, true},
        {"health exactly 0", 0.0f, DEAD_NO, 0, false},
        {"negative health", -5.0f, DEAD_NO, 0, false},
        {"NaN health", std::numeric_limits<float>::quiet_NaN(), DEAD_NO, 0, false},
        {"dying", 100.0f, DEAD_DYING, 0, false},
        {"dead", 100.0f, DEAD_DEAD, 0, false},
        {"no target", 100.0f, DEAD_NO, FL_NOTARGET, false},
    };
    for (const Case& c : cases) {
        PlayerSlot& slot = Join(9);
        slot.edict->v.health = c.health;
        slot.edict->v.deadflag = c.deadflag;
        // Flags are added to, not assigned; the one case that brings an extra flag stands last, so
        // it cannot affect another case.
        slot.edict->v.flags |= c.extraFlags;
        EXPECT_EQ(slot.IsAlive(), c.alive) << c.what;
    }
}

TEST_F(PlayerSlotTest, IsAliveIsFalseWithoutAPlayer) {
    PlayerSlot& slot = Join(9);
    slot.active = false;
    EXPECT_FALSE(slot.IsAlive()) << "inactive";

    slot.active = true;
    // With active set, only the check of the entity itself can give false. The null case also
    // shows that the pointer is tested before its fields are read.
    slot.edict = engine.World();
    EXPECT_FALSE(slot.IsAlive()) << "world";
    slot.edict = nullptr;
    EXPECT_FALSE(slot.IsAlive()) << "null";
}

TEST_F(PlayerSlotTest, DestroyAllEffectsMarksEveryEntityOfEverySlot) {
    std::vector<edict_t*> entities;
    // The two ends of the table, a neighbour and one from the middle, to catch a sweep that starts
    // at 1 or stops one short. Slot 0 holds no player, yet effects in it are swept as well.
    for (int i : {0, 1, 17, 32}) {
        PlayerSlot& slot = g_Players[i];
        if (i != 0)
            Join(i);
        GiveEffects(slot);
        entities.push_back(slot.beam.entity);
        entities.push_back(slot.dot.entity);
    }
    Join(20);  // active, but nothing drawn yet

    DestroyAllEffects();

    for (edict_t* e : entities) {
        EXPECT_EQ(e->v.flags & FL_KILLME, FL_KILLME);
        // The name is cleared along with the mark, so a search by targetname no longer finds an
        // entity that is waiting to be removed.
        EXPECT_EQ(e->v.targetname, 0);
    }
    for (const PlayerSlot& s : g_Players) {
        EXPECT_EQ(s.beam.entity, nullptr);
        EXPECT_EQ(s.dot.entity, nullptr);
    }
    // Only the effects go; the players stay where they are.
    EXPECT_TRUE(g_Players[17].active);
}

// This state differs from that after ResetPlayerSlots: index is 0 in every slot, weaponId is 0
// instead of -1 and showLasers is false. Only the beam's endAttachment starts at -1, since 0 would
// be a value of its own.
TEST(PlayerSlotStartState, IsZeroExceptTheHandlersAttachment) {
    const PlayerSlot slot;
    EXPECT_FALSE(slot.active);
    EXPECT_EQ(slot.edict, nullptr);
    EXPECT_EQ(slot.index, 0);
    EXPECT_FALSE(slot.showLasers);
    EXPECT_EQ(slot.weaponId, 0);
    EXPECT_EQ(slot.hookResult, 0);
    EXPECT_EQ(slot.beam.entity, nullptr);
    EXPECT_EQ(slot.beam.endAttachment, -1);
    EXPECT_EQ(slot.dot.entity, nullptr);
}

}  // namespace
