/*
 * Runs chat commands through the plug-in's ClientCommand hook on a fake engine and checks three
 * results: the code left for Metamod, the slot's showLasers preference and the text message sent
 * back. Say() stages the command and its argument, clears the result code and calls the hook;
 * ExpectReply() takes apart the message the engine recorded. The first tests cover the conditions
 * under which the hook steps aside, the table covers how commands are matched, and the later ones
 * the reply's text, length and message id.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/hooks.h"
#include "fake_engine.h"

namespace {

const char kHiding[] = "Hiding emberlines (other people still can see your beam)";
const char kShowing[] = "Showing emberlines";

class ChatToggleTest : public FakeEngineTest {
protected:
    edict_t* player = nullptr;
    PlayerSlot* slot = nullptr;

    void SetUp() override {
        FakeEngineTest::SetUp();
        engine.SetCvar(cvarname::kHidingBeams, kHiding);
        engine.SetCvar(cvarname::kShowingBeams, kShowing);
        player = engine.Player(3);
        // This is the plug-in's own slot and not a copy, so what a test writes through the pointer
        // is what ClientCommand reads.
        slot = &Activate(player, 3);
    }

    META_RES Say(const char* command, const char* argument) {
        engine.argv0 = command;
        engine.argv1 = argument;
        // No test expects MRES_UNSET, so a path that sets no code fails instead of passing on the
        // one left by an earlier call.
        gpMetaGlobals->mres = MRES_UNSET;
        ClientCommand(player);
        return gpMetaGlobals->mres;
    }

    void ExpectReply(const fake::SentMessage& m, const std::string& text) {
        EXPECT_EQ(m.dest, MSG_ONE);
        EXPECT_EQ(m.type, engine.textMsgId);
        EXPECT_EQ(m.origin, nullptr);
        EXPECT_EQ(m.to, player);
        // The size checks leave the helper before bytes[0] or strings[0] is read from an empty
        // vector. They end only the helper; the calling test goes on.
        ASSERT_EQ(m.bytes.size(), 1u);
        EXPECT_EQ(m.bytes[0], HUD_PRINTTALK);
        ASSERT_EQ(m.strings.size(), 1u);
        EXPECT_EQ(m.strings[0], text);
        EXPECT_TRUE(m.ended);
    }
};

// --- The hook's gates ------------------------------------------------------------

TEST_F(ChatToggleTest, OutsideMultiplayerNothingIsIntercepted) {
    engine.globals.deathmatch = 0.0f;
    EXPECT_EQ(Say("say", "hidebeam"), MRES_IGNORED);
    EXPECT_TRUE(slot->showLasers);
    // The deathmatch check comes before the hook's first engine call.
    EXPECT_TRUE(engine.calls.empty());
}

TEST_F(ChatToggleTest, HidingNotAllowedTheLineGoesToTheGameUnread) {
    g_Settings.allowSetOff = false;
    EXPECT_EQ(Say("say", "hidebeam"), MRES_IGNORED);
    EXPECT_TRUE(slot->showLasers);
    // The setting is checked before the arguments are fetched, so with hiding switched off a chat
    // line costs no lookup.
    EXPECT_TRUE(engine.argvOrder.empty());
    EXPECT_TRUE(engine.messages.empty());
}

TEST_F(ChatToggleTest, InactiveSlotIsLeftToTheGame) {
    slot->active = false;
    EXPECT_EQ(Say("say", "hidebeam"), MRES_IGNORED);
    EXPECT_TRUE(slot->showLasers);
    EXPECT_TRUE(engine.messages.empty());
}

TEST_F(ChatToggleTest, ArgumentIsFetchedBeforeTheCommandName) {
    Say("say", "hello");
    // The list holds argument indexes in the order they were fetched: 1 is the chat text, 0 the
    // command name.
    EXPECT_EQ(engine.argvOrder, (std::vector<int>{1, 0}));
}

// --- The commands ----------------------------------------------------------------

enum class Reply { None, Hiding, Showing };

// Where showLasersBefore and showLasersAfter are equal, the preference must survive the call;
// where they differ, the command has to change it.
struct CommandCase {
    const char* name;
    const char* command;
    const char* argument;
    bool showLasersBefore;
    META_RES result;
    bool showLasersAfter;
    Reply reply;
};

class ChatCommand : public ChatToggleTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(ChatCommand, SetsThePreferenceAndReplies) {
    const CommandCase& c = GetParam();
    slot->showLasers = c.showLasersBefore;

    EXPECT_EQ(Say(c.command, c.argument), c.result);

    EXPECT_EQ(slot->showLasers, c.showLasersAfter);
    if (c.reply == Reply::None) {
        EXPECT_TRUE(engine.messages.empty());
    } else {
        ASSERT_EQ(engine.messages.size(), 1u);
        ExpectReply(engine.messages[0],
                    std::string("[Emberline] ") + (c.reply == Reply::Hiding ? kHiding : kShowing) +
                        "\n");
    }
}

// The command name must match whole, in any letter case: SAY_TEAM counts, sayteam and say_teams
// are ignored. The chat text only has to begin with the word: "hidebeams please" hides, while
// "hidebea" is one letter short. A say line without either word gives MRES_HANDLED and still
// reaches the game; a match gives MRES_SUPERCEDE, which keeps the line from it.
INSTANTIATE_TEST_SUITE_P(
    ChatToggle, ChatCommand,
    ::testing::Values(
        CommandCase{"SayHidebeam", "say", "hidebeam", true, MRES_SUPERCEDE, false, Reply::Hiding},
        CommandCase{"SayTeamShowBeam", "SAY_TEAM", "ShowBeam", false, MRES_SUPERCEDE, true,
                    Reply::Showing},
        CommandCase{"UpperCase", "Say", "HIDEBEAM", true, MRES_SUPERCEDE, false, Reply::Hiding},
        CommandCase{"TextAfterTheWord", "say", "hidebeams please", true, MRES_SUPERCEDE, false,
                    Reply::Hiding},
        CommandCase{"ShowWhileShown", "say", "showbeam", true, MRES_SUPERCEDE, true,
                    Reply::Showing},
        CommandCase{"HideBeamTwoWords", "say", "hide", true, MRES_HANDLED, true, Reply::None},
        CommandCase{"ShortWord", "say", "hidebea", true, MRES_HANDLED, true, Reply::None},
        CommandCase{"OrdinaryChat", "say_team", "gg", false, MRES_HANDLED, false, Reply::None},
        CommandCase{"EmptyLine", "say", "", true, MRES_HANDLED, true, Reply::None},
        CommandCase{"OtherCommand", "kill", "hidebeam", true, MRES_IGNORED, true, Reply::None},
        CommandCase{"LongerCommandName", "sayteam", "hidebeam", true, MRES_IGNORED, true,
                    Reply::None},
        CommandCase{"CommandPrefix", "say_teams", "hidebeam", true, MRES_IGNORED, true,
                    Reply::None}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return info.param.name; });

// The fake-client flag stops only the reply; the line is still kept from the game.
TEST_F(ChatToggleTest, BotGetsThePreferenceButNoReply) {
    player->v.flags |= FL_FAKECLIENT;
    EXPECT_EQ(Say("say", "hidebeam"), MRES_SUPERCEDE);
    EXPECT_FALSE(slot->showLasers);
    EXPECT_TRUE(engine.messages.empty());
}

TEST_F(ChatToggleTest, WithoutTextMsgNoReplyButThePreferenceChanges) {
    engine.textMsgId = 0;
    EXPECT_EQ(Say("say", "hidebeam"), MRES_SUPERCEDE);
    EXPECT_FALSE(slot->showLasers);
    EXPECT_TRUE(engine.messages.empty());

    // Asked again at the next reply, and kept once the game has one.
    engine.textMsgId = 91;
    EXPECT_EQ(Say("say", "showbeam"), MRES_SUPERCEDE);
    EXPECT_TRUE(slot->showLasers);
    ASSERT_EQ(engine.messages.size(), 1u);
    EXPECT_EQ(engine.messages[0].type, 91);
    Say("say", "hidebeam");
    // Three replies but two lookups: the first got 0, which is not kept, the second got 91, and
    // the third used the stored 91.
    EXPECT_EQ(engine.CountCalls("GetUserMsgID"), 2);
    EXPECT_EQ(g_TextMsgId, 91);
}

// The second hidebeam changes nothing in the slot, yet it is answered like the first.
TEST_F(ChatToggleTest, RepliesEveryTime) {
    Say("say", "hidebeam");
    Say("say", "hidebeam");
    ASSERT_EQ(engine.messages.size(), 2u);
    EXPECT_FALSE(slot->showLasers);
}

TEST_F(ChatToggleTest, ReplyTextIsReadAtEachReply) {
    Say("say", "hidebeam");
    engine.SetCvar(cvarname::kHidingBeams, "Lasers hidden");
    Say("say", "hidebeam");
    ASSERT_EQ(engine.messages.size(), 2u);
    EXPECT_EQ(engine.messages[1].strings[0], "[Emberline] Lasers hidden\n");
}

TEST_F(ChatToggleTest, ReplyTextIsNeverAFormat) {
    engine.SetCvar(cvarname::kHidingBeams, "100%s %n %d %%");
    Say("say", "hidebeam");
    ASSERT_EQ(engine.messages.size(), 1u);
    EXPECT_EQ(engine.messages[0].strings[0], "[Emberline] 100%s %n %d %%\n");
}

// The engine refuses a user message of more than 192 bytes of data: with the
// destination byte and the terminator the reply may be 190 characters long,
// and the tag and the line end stay.
TEST_F(ChatToggleTest, LongReplyIsCutToFitOneUserMessage) {
    const std::string text(300, 'x');
    engine.SetCvar(cvarname::kShowingBeams, text);
    Say("say", "showbeam");
    ASSERT_EQ(engine.messages.size(), 1u);
    const std::string& reply = engine.messages[0].strings[0];
    EXPECT_EQ(reply.size(), 190u);
    // The tag takes 12 characters and the line end 1, which leaves 190 - 13 = 177 of the 300 for
    // the text.
    EXPECT_EQ(reply, "[Emberline] " + text.substr(0, 190 - 13) + "\n");
}

// The engine's limit holds for any text sent, not only for the toggle's
// replies: a longer one would end the map.
TEST_F(ChatToggleTest, ChatTextPastTheMessageLimitIsCut) {
    // 189 letters and a two-byte character make 191 bytes. A plain cut at 190 would leave the lead
    // byte 0xC3 on its own, so the whole character goes and 189 bytes remain.
    const std::string text = std::string(189, 'x') + "\xC3\xA9";  // the last character would straddle 190
    slot->SendChatText(HUD_PRINTTALK, text.c_str());
    ASSERT_EQ(engine.messages.size(), 1u);
    EXPECT_EQ(engine.messages[0].strings[0], std::string(189, 'x'));
}

TEST_F(ChatToggleTest, SendChatTextOnAnInactiveSlotSendsNothing) {
    slot->active = false;
    slot->SendChatText(HUD_PRINTTALK, "hello");
    EXPECT_TRUE(engine.messages.empty());
    // The active check comes before the message id is looked up.
    EXPECT_EQ(engine.CountCalls("GetUserMsgID"), 0);
}

TEST_F(ChatToggleTest, HandleSayCommandToleratesMissingArguments) {
    // A null command counts as something other than say, even next to a valid word; a null text
    // after say counts as ordinary chat. These calls bypass ClientCommand, so the code is read
    // from the slot.
    slot->HandleSayCommand(nullptr, "hidebeam");
    EXPECT_EQ(slot->hookResult, MRES_IGNORED);
    slot->HandleSayCommand("say", nullptr);
    EXPECT_EQ(slot->hookResult, MRES_HANDLED);
    EXPECT_TRUE(slot->showLasers);
}

}  // namespace
