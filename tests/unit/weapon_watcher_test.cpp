// The CurWeapon watcher: which messages it follows, the result code of every
// hook call, weapon id decoding, debug lines and watcher lifetimes.
#include <climits>
#include <initializer_list>
#include <vector>

#include "platform/hooks.h"
#include "fake_engine.h"

namespace {

// Short names keep the expected result lists readable. Handled means the hook took part in that
// call, ignored that it left the call alone.
constexpr META_RES H = MRES_HANDLED;
constexpr META_RES I = MRES_IGNORED;
constexpr int kOtherMessage = 12;
constexpr int kMsgOne = 1;  // MSG_ONE

// Gives each test one joined player in slot 3, whose weaponId is -1 until a message stores
// something.
class WeaponWatcherTest : public FakeEngineTest {
protected:
    void SetUp() override {
        FakeEngineTest::SetUp();
        player_ = &Join(3);
        // Drops what was recorded while the player joined, so that call counts in a test cover its
        // own messages only.
        engine.calls.clear();
    }

    // Sends one whole message and returns the result code of the begin
    // call, of every write and of the end call, in that order.
    std::vector<META_RES> Send(int type, edict_t* to, std::initializer_list<int> args) {
        // The code is read after each single hook call, before the next one can replace it. The
        // list is two longer than the arguments, for begin and end.
        std::vector<META_RES> results;
        MessageBegin(kMsgOne, type, nullptr, to);
        results.push_back(LastResult());
        for (int value : args) {
            WriteValue(value);
            results.push_back(LastResult());
        }
        MessageEnd();
        results.push_back(LastResult());
        return results;
    }

    // State 1 means the weapon is in hand. The clip is sent to make the message complete, although
    // the watcher is gone before it arrives.
    std::vector<META_RES> SendCurWeapon(int state, int id, int clip = 30) {
        return Send(engine.curWeaponMsgId, engine.Entity(3), {state, id, clip});
    }

    PlayerSlot* player_ = nullptr;
};

// Begin, state and id are handled. Storing the id ends the watcher, so the clip and the end call
// find none and are ignored.
TEST_F(WeaponWatcherTest, WeaponInHandIsStoredAndTheWatcherStopsAtTheSecondArgument) {
    EXPECT_EQ(SendCurWeapon(1, 5), (std::vector<META_RES>{H, H, H, I, I}));
    EXPECT_EQ(player_->weaponId, 5);
    EXPECT_EQ(g_MessageWatcher, nullptr);
}

// The state itself is still handled, since the watcher had to read it to decide. The id after it
// is ignored, and the player keeps -1.
TEST_F(WeaponWatcherTest, OtherStatesStopTheWatcherAtTheFirstArgument) {
    for (int state : {0, 2, -1}) {
        EXPECT_EQ(SendCurWeapon(state, 5), (std::vector<META_RES>{H, H, I, I, I})) << state;
        EXPECT_EQ(player_->weaponId, -1) << state;
    }
}

// Only ids from 0 to 31 are stored; others leave the earlier 7 in place. With the flag set the
// range check applies to the decoded id, so 32 becomes 5 and is stored, while the same 32 without
// the flag is rejected.
TEST_F(WeaponWatcherTest, WeaponIdsAreStoredOnlyInsideTheProfileTable) {
    struct Case {
        bool idIsFlag;
        int sent;
        int stored;
    };
    const Case cases[] = {
        {false, 5, 5},  {false, 0, 0},  {false, 31, 31}, {false, 32, 7},
        {false, 40, 7}, {false, -1, 7}, {true, 32, 5},   {true, 1, 0},
        {true, 0, 0},   {true, 12, 3},  {true, -8, 0},   {true, INT_MAX, 30},
    };
    for (const Case& c : cases) {
        player_->weaponId = 7;
        g_AmmoIdIsFlag = c.idIsFlag;
        SendCurWeapon(1, c.sent);
        EXPECT_EQ(player_->weaponId, c.stored) << "flag " << c.idIsFlag << " sent " << c.sent;
    }
}

// The result is the number of halvings needed to reach 1: 12 goes to 6, 3 and 1, giving 3. Zero
// and negative values give 0. Without the flag the value passes through unchanged, even INT_MIN,
// so range checking is left to the caller.
TEST(DecodeWeaponId, CountsHalvingsWhenIdsAreFlags) {
    struct Case {
        int32_t value;
        int32_t flagResult;
    };
    const Case cases[] = {{1, 0},  {2, 1},  {3, 1},       {8, 3},
                          {12, 3}, {32, 5}, {1 << 30, 30}, {0, 0},
                          {-1, 0}, {INT_MIN, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeWeaponId(c.value, true), c.flagResult) << c.value;
        EXPECT_EQ(DecodeWeaponId(c.value, false), c.value) << c.value;
    }
}

TEST_F(WeaponWatcherTest, OtherMessagesAreIgnoredThroughout) {
    EXPECT_EQ(Send(kOtherMessage, engine.Entity(3), {1, 5, 30}),
              (std::vector<META_RES>{I, I, I, I, I}));
    EXPECT_EQ(player_->weaponId, -1);
    EXPECT_TRUE(engine.alerts.empty());
}

TEST_F(WeaponWatcherTest, MessagesForNonPlayersOrInactiveSlotsAreDroppedAtBegin) {
    g_Players[6].weaponId = 2;  // slot 6 exists but its player is not in the server
    for (edict_t* to : {static_cast<edict_t*>(nullptr), engine.World(), engine.Entity(40),
                        engine.Player(6)}) {
        // Begin is handled because the message type was recognised, yet no watcher is created for
        // such a target, so everything after it is ignored.
        EXPECT_EQ(Send(engine.curWeaponMsgId, to, {1, 5, 30}),
                  (std::vector<META_RES>{H, I, I, I, I}));
        EXPECT_EQ(g_MessageWatcher, nullptr);
    }
    // A null target counts as player 0 in the debug line, so this slot is the one a missing target
    // check would overwrite.
    EXPECT_EQ(g_Players[0].weaponId, -1);
    EXPECT_EQ(g_Players[6].weaponId, 2);
    EXPECT_EQ(player_->weaponId, -1);
}

// The level is a threshold: 1 prints the weapon line, and 2 adds the line from the begin call
// before it.
TEST_F(WeaponWatcherTest, DebugLinesFollowTheDebugLevel) {
    struct Case {
        int level;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {0, {}},
        {1, {"  <[Current weapon id(playerid:3)] Id:5>\n"}},
        {2, {"[[CurWeapon]] [player-id:3]\n", "  <[Current weapon id(playerid:3)] Id:5>\n"}},
    };
    for (const Case& c : cases) {
        engine.alerts.clear();
        g_Settings.debugLevel = c.level;
        SendCurWeapon(1, 5);
        EXPECT_EQ(engine.alerts, c.lines) << "level " << c.level;
    }
}

// The line is built from the player's slot after the range check, so it shows the kept 4 and not
// the rejected 40.
TEST_F(WeaponWatcherTest, DebugLineShowsTheStoredIdWhenTheSentOneIsOutOfRange) {
    g_Settings.debugLevel = 1;
    player_->weaponId = 4;
    SendCurWeapon(1, 40);
    EXPECT_EQ(engine.alerts,
              (std::vector<std::string>{"  <[Current weapon id(playerid:3)] Id:4>\n"}));
}

// The first line is printed before the target is rejected. The second comes from the write that
// stores an id, which needs a watcher.
TEST_F(WeaponWatcherTest, MessageToANonPlayerPrintsOnlyTheFirstLine) {
    g_Settings.debugLevel = 2;
    Send(engine.curWeaponMsgId, nullptr, {1, 5, 30});
    EXPECT_EQ(engine.alerts, (std::vector<std::string>{"[[CurWeapon]] [player-id:0]\n"}));
}

// Begin drops the old watcher even when the new message is not one it follows. Otherwise the 5
// written below would be taken as the weapon id of the abandoned message.
TEST_F(WeaponWatcherTest, NextBeginDiscardsAnUnfinishedWatcher) {
    MessageBegin(kMsgOne, engine.curWeaponMsgId, nullptr, engine.Entity(3));
    WriteValue(1);
    ASSERT_NE(g_MessageWatcher, nullptr);

    // The message never ended; another message starts.
    MessageBegin(kMsgOne, kOtherMessage, nullptr, engine.Entity(3));
    EXPECT_EQ(LastResult(), I);
    EXPECT_EQ(g_MessageWatcher, nullptr);
    WriteValue(5);
    EXPECT_EQ(LastResult(), I);
    EXPECT_EQ(player_->weaponId, -1);
}

TEST_F(WeaponWatcherTest, EachCurWeaponMessageStartsFromAFreshState) {
    MessageBegin(kMsgOne, engine.curWeaponMsgId, nullptr, engine.Entity(3));
    WriteValue(1);

    // A new CurWeapon message before the old one ended: its first argument is
    // a state again, not the weapon of the abandoned message.
    MessageBegin(kMsgOne, engine.curWeaponMsgId, nullptr, engine.Entity(3));
    EXPECT_EQ(LastResult(), H);
    ASSERT_NE(g_MessageWatcher, nullptr);
    // With the count carried over from the abandoned message, the 9 below would be stored as a
    // weapon id instead of being read as a state.
    EXPECT_EQ(g_MessageWatcher->argIndex, 0);
    WriteValue(9);
    EXPECT_EQ(LastResult(), H);
    EXPECT_EQ(g_MessageWatcher, nullptr);  // state 9 is not "in hand"
    EXPECT_EQ(player_->weaponId, -1);
}

TEST_F(WeaponWatcherTest, WatcherRecordsTheMessage) {
    const float origin[3] = {1, 2, 3};
    MessageBegin(kMsgOne, engine.curWeaponMsgId, origin, engine.Entity(3));
    ASSERT_NE(g_MessageWatcher, nullptr);
    // The reference is valid only while the watcher lives, so no further hook may be called before
    // the checks are done.
    const CBaseMessageHandler& w = *g_MessageWatcher;
    EXPECT_EQ(w.msgDest, kMsgOne);
    EXPECT_EQ(w.msgType, engine.curWeaponMsgId);
    // This compares addresses, not coordinates: the watcher keeps the caller's pointer.
    EXPECT_EQ(w.msgOrigin, origin);
    EXPECT_EQ(w.msgEdict, engine.Entity(3));
    EXPECT_EQ(w.slot, player_);
    EXPECT_EQ(w.argValue, 0);
}

TEST_F(WeaponWatcherTest, EndWhileWatchingIsHandledAndEndsTheWatcher) {
    MessageBegin(kMsgOne, engine.curWeaponMsgId, nullptr, engine.Entity(3));
    WriteValue(1);
    MessageEnd();
    EXPECT_EQ(LastResult(), H);
    EXPECT_EQ(g_MessageWatcher, nullptr);
    EXPECT_EQ(player_->weaponId, -1);
}

// An id of 0 means the game has not registered the message. It is not remembered, so each begin
// asks again, and a message of type 77 stays unrecognised until the game reports that number.
TEST_F(WeaponWatcherTest, MessageIdIsAskedUntilTheGameHasOne) {
    engine.curWeaponMsgId = 0;  // not registered yet
    EXPECT_EQ(Send(77, engine.Entity(3), {1, 5}), (std::vector<META_RES>{I, I, I, I}));
    Send(77, engine.Entity(3), {1, 5});
    EXPECT_EQ(engine.CountCalls("GetUserMsgID"), 2);
    EXPECT_EQ(g_CurWeaponMsgId, 0);

    engine.curWeaponMsgId = 77;
    EXPECT_EQ(SendCurWeapon(1, 6), (std::vector<META_RES>{H, H, H, I, I}));
    Send(kOtherMessage, engine.Entity(3), {});
    SendCurWeapon(1, 6);
    // Two questions went unanswered and the third obtained 77. The later messages, followed or
    // not, use the kept id.
    EXPECT_EQ(engine.CountCalls("GetUserMsgID CurWeapon"), 3);  // kept once obtained
    EXPECT_EQ(g_CurWeaponMsgId, 77);
}

// The multiplayer check comes before everything else, so not even the message id is requested.
TEST_F(WeaponWatcherTest, HooksStandAsideOutsideMultiplayer) {
    engine.globals.deathmatch = 0.0f;
    EXPECT_EQ(SendCurWeapon(1, 5), (std::vector<META_RES>{I, I, I, I, I}));
    EXPECT_EQ(g_MessageWatcher, nullptr);
    EXPECT_EQ(player_->weaponId, -1);
    EXPECT_EQ(engine.CountCalls("GetUserMsgID"), 0);
}

TEST_F(WeaponWatcherTest, WritesAndEndsWithoutAMessageAreIgnored) {
    WriteValue(1);
    EXPECT_EQ(LastResult(), I);
    MessageEnd();
    EXPECT_EQ(LastResult(), I);
}

}  // namespace
