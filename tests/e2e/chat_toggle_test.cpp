// "hidebeam" and "showbeam" typed in chat: the lasers go off and on for that
// viewer alone, he gets a private reply, and nobody reads the line in chat.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "scenario_support.h"

namespace {

using e2e::Laser;
using e2e::ScenarioServer;

// Room for the cvar's text in a 192-byte TextMsg: the destination byte, the
// tag "[Emberline] ", the final "\n" and the terminator take 15 bytes.
constexpr size_t kReplyTextRoom = 192 - 1 - 12 - 1 - 1;

// Both strings are whole replies, tag and line end included, so the tests compare them for exact
// equality. The ChatLine rows below keep pointers into them through c_str(), so they must stay
// unchanged for the whole run.
const std::string kHiding = "[Emberline] Hiding emberlines (other people still can see your beam)\n";
const std::string kShowing = "[Emberline] Showing emberlines\n";

// Three teammates with lasers; the chat lines come from player 2.
class ChatToggle : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so every test and parameter row starts with
    // its own server and no hide choice carries over.
    ScenarioServer s{"cstrike"};
    void SetUp() override {
        s.MapLoads();
        s.JoinsWithLaser(1, {"Alice", "gign"});
        s.JoinsWithLaser(2, {"Bob", "urban"});
        s.JoinsWithLaser(3, {"Carol", "sas"});
        s.server.RunFrame();
        // Received() adds up from the join onwards; without this reset the counts and the "no
        // message" checks below would include the join traffic.
        for (int i = 1; i <= 3; ++i)
            s.server.Player(i).ClearReceived();  // the game's join notices
        s.server.game().ClearRecords();
    }
    // Every laser entity on the server that viewer v was sent last frame.
    int LasersSentTo(int viewer) {
        int n = 0;
        for (int owner = 1; owner <= 3; ++owner) {
            const Laser l = s.LaserOf(owner);
            // Either pointer may be null when an owner has no such entity; that counts as not
            // sent.
            for (const edict_t* e : {l.beam, l.dot})
                if (e && s.server.Player(viewer).Sees(e))
                    ++n;
        }
        return n;
    }
    int SayTextsTo(int index) { return static_cast<int>(s.server.Player(index).Received("SayText").size()); }
};

TEST_F(ChatToggle, HidebeamHidesEveryLaserFromThatViewerAloneWithAPrivateReply) {
    ASSERT_EQ(LasersSentTo(2), 5);  // both lasers of his mates and his own dot

    s.server.Player(2).Says("hidebeam");
    // Last() holds only the newest result of this hook, so it is read before another client
    // command can replace it.
    EXPECT_EQ(s.server.hooks().Last(&DLL_FUNCTIONS::pfnClientCommand), MRES_SUPERCEDE);
    s.server.RunFrame();

    const std::vector<host::UserMessage> replies = s.server.Player(2).Received("TextMsg");
    // Fatal on purpose: the lines below index replies[0].
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].dest, MSG_ONE);
    EXPECT_EQ(replies[0].Int(0), HUD_PRINTTALK);
    EXPECT_EQ(replies[0].String(0), kHiding);
    for (int other : {1, 3}) {
        EXPECT_TRUE(s.server.Player(other).Received("TextMsg").empty()) << "player " << other;
        EXPECT_EQ(SayTextsTo(other), 0) << "nobody reads the line in chat";
    }
    EXPECT_FALSE(s.server.game().HeardChat("hidebeam"));

    EXPECT_EQ(LasersSentTo(2), 0);
    EXPECT_EQ(LasersSentTo(1), 5) << "the others still see Bob's laser and each other's";
    EXPECT_EQ(LasersSentTo(3), 5);
}

TEST_F(ChatToggle, ShowbeamBringsThemBack) {
    s.server.Player(2).Says("hidebeam");
    s.server.RunFrame();
    s.server.Player(2).Says("showbeam");
    s.server.RunFrame();

    // Nothing is cleared between the two lines, so this checks the order of the replies as well as
    // their number.
    EXPECT_EQ(s.RepliesTo(2), (std::vector<std::string>{kHiding, kShowing}));
    EXPECT_EQ(LasersSentTo(2), 5);
    EXPECT_FALSE(s.server.game().HeardChat("showbeam"));
}

struct ChatLine {
    const char* name;
    // True sends the text through team chat, false through ordinary chat.
    bool team;
    const char* text;
    const char* reply;  // null: the line is chat for the game
    // The state expected one frame after the line, starting from lasers shown.
    bool hides;
};

// Deriving from ChatToggle runs its SetUp for each row, so the rows do not depend on each other's
// order.
class ChatLines : public ChatToggle, public ::testing::WithParamInterface<ChatLine> {};

TEST_P(ChatLines, OnlyTheTwoWordsAreTakenFromTheGame) {
    const ChatLine& c = GetParam();
    host::Player bob = s.server.Player(2);
    if (c.team)
        bob.SaysTeam(c.text);
    else
        bob.Says(c.text);
    s.server.RunFrame();

    // A line goes one of two ways: either the game hears it and player 1 gets one SayText, or Bob
    // gets a reply and the game hears nothing. The null reply in the row picks the side for both
    // checks.
    EXPECT_EQ(s.server.game().HeardChat(c.text), c.reply == nullptr);
    EXPECT_EQ(SayTextsTo(1), c.reply == nullptr ? 1 : 0);
    if (c.reply)
        EXPECT_EQ(s.RepliesTo(2), std::vector<std::string>{c.reply});
    else
        EXPECT_TRUE(s.RepliesTo(2).empty());
    EXPECT_EQ(LasersSentTo(2), c.hides ? 0 : 5);
}

// Case is ignored and only the first eight letters count: "hidebeams please" starts with
// "hidebeam" and is taken, while "hide beam" starts with "hide bea" and stays chat. "SHOWBEAM" is
// answered even though nothing was hidden. The row names become test names, so they must be unique
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, ChatLines,
    ::testing::Values(ChatLine{"say_hidebeam", false, "hidebeam", kHiding.c_str(), true},
                      ChatLine{"say_team_mixed_case", true, "HideBeam", kHiding.c_str(), true},
                      ChatLine{"words_after_the_eight_letters", false, "hidebeams please", kHiding.c_str(), true},
                      ChatLine{"two_words", false, "hide beam", nullptr, false},
                      ChatLine{"showbeam_when_shown", false, "SHOWBEAM", kShowing.c_str(), false},
                      ChatLine{"ordinary_chat", false, "gg", nullptr, false}),
    [](const ::testing::TestParamInfo<ChatLine>& info) { return std::string(info.param.name); });

TEST_F(ChatToggle, OtherClientCommandsGoToTheGame) {
    s.server.Player(2).ClientCommand("kill");
    EXPECT_EQ(s.server.hooks().Last(&DLL_FUNCTIONS::pfnClientCommand), MRES_IGNORED);
    ASSERT_FALSE(s.server.game().commands().empty());
    EXPECT_EQ(s.server.game().commands().back().second, std::vector<std::string>{"kill"});
}

// No frame is run here: the reply goes out while the chat command is handled. The percent signs
// must arrive untouched, since a text used as a format would read arguments that do not exist.
TEST_F(ChatToggle, TheReplyIsTheCvarsTextAsItStandsNowNeverAFormat) {
    s.server.SetCvar("emberline_hidingbeams", "Lasers off: %s%n%d 100%");
    s.server.Player(2).Says("hidebeam");
    EXPECT_EQ(s.RepliesTo(2), std::vector<std::string>{"[Emberline] Lasers off: %s%n%d 100%\n"});

    s.server.SetCvar("emberline_showingbeams", std::string(300, 'x'));
    s.server.Player(2).Says("showbeam");
    const std::vector<std::string> replies = s.RepliesTo(2);
    // The list still holds the first reply, so the second is at index 1.
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[1], "[Emberline] " + std::string(kReplyTextRoom, 'x') + "\n") << "cut to fit one message";
    EXPECT_TRUE(s.server.engine().errors().empty()) << ::testing::PrintToString(s.server.engine().errors());
}

// An admin's long reply text: the engine refuses a TextMsg of more than 192
// bytes and ends the map, so the text is cut to fit, the tag and the line
// end kept, and never inside a UTF-8 character.
struct LongReply {
    const char* name;
    std::string text;  // the cvar's value
    std::string kept;  // what the player reads between the tag and "\n"
};

// googletest finds this by the argument's namespace and prints the row's short name on a failure,
// not the bytes of the struct.
void PrintTo(const LongReply& r, std::ostream* os) { *os << r.name; }

// The string constructor can repeat only a single char; this repeats a character of several bytes.
std::string Times(int n, const std::string& piece) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

const std::string kE2 = "\xC3\xA9";          // e acute, 2 bytes
const std::string kE3 = "\xE2\x82\xAC";      // euro sign, 3 bytes
const std::string kE4 = "\xF0\x9F\x98\x80";  // smiley, 4 bytes
// 177 bytes.
const int kRoom = static_cast<int>(kReplyTextRoom);

class LongReplies : public ChatToggle, public ::testing::WithParamInterface<LongReply> {};

TEST_P(LongReplies, AreCutToFitOneMessageAndTheToggleStillWorks) {
    const LongReply& c = GetParam();
    // Both cvars get the same text, so one expected string serves both replies and checking the
    // size of the first message is enough.
    s.server.SetCvar("emberline_hidingbeams", c.text);
    s.server.SetCvar("emberline_showingbeams", c.text);

    s.server.Player(2).Says("hidebeam");
    s.server.RunFrame();
    EXPECT_EQ(LasersSentTo(2), 0);
    s.server.Player(2).Says("showbeam");
    s.server.RunFrame();
    EXPECT_EQ(LasersSentTo(2), 5);

    const std::string expected = "[Emberline] " + c.kept + "\n";
    EXPECT_EQ(s.RepliesTo(2), (std::vector<std::string>{expected, expected}));
    const std::vector<host::UserMessage> sent = s.server.Player(2).Received("TextMsg");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_LE(sent[0].WireSize(), 192);
    EXPECT_TRUE(s.server.engine().errors().empty()) << ::testing::PrintToString(s.server.engine().errors());
}

// With room for 177 bytes, "two_byte_straddles" has 176 letters and a character on bytes 177 and
// 178. It is dropped whole, leaving 176, and "tail" does not move up into the gap. 100 two-byte
// characters are cut to 88 (176 bytes), 70 three-byte ones to 59 (exactly 177), 50 four-byte ones
// to 44 (176).
INSTANTIATE_TEST_SUITE_P(
    Texts, LongReplies,
    ::testing::Values(
        LongReply{"ascii_300", std::string(300, 'x'), std::string(kRoom, 'x')},
        LongReply{"exactly_at_the_limit", std::string(kRoom, 'a'), std::string(kRoom, 'a')},
        LongReply{"one_over", std::string(kRoom + 1, 'a'), std::string(kRoom, 'a')},
        LongReply{"two_byte_fits_whole", std::string(kRoom - 2, 'a') + kE2, std::string(kRoom - 2, 'a') + kE2},
        LongReply{"two_byte_straddles", std::string(kRoom - 1, 'a') + kE2 + "tail", std::string(kRoom - 1, 'a')},
        LongReply{"three_byte_straddles_by_one", std::string(kRoom - 2, 'a') + kE3, std::string(kRoom - 2, 'a')},
        LongReply{"three_byte_straddles_by_two", std::string(kRoom - 1, 'a') + kE3, std::string(kRoom - 1, 'a')},
        LongReply{"four_byte_fits_whole", std::string(kRoom - 4, 'a') + kE4, std::string(kRoom - 4, 'a') + kE4},
        LongReply{"four_byte_straddles", std::string(kRoom - 3, 'a') + kE4 + kE4, std::string(kRoom - 3, 'a')},
        LongReply{"all_two_byte", Times(100, kE2), Times(kRoom / 2, kE2)},
        LongReply{"all_three_byte", Times(70, kE3), Times(kRoom / 3, kE3)},
        LongReply{"all_four_byte", Times(50, kE4), Times(kRoom / 4, kE4)},
        // Not UTF-8: stray continuation bytes are cut as single bytes.
        LongReply{"stray_continuation_bytes", std::string(200, '\x80'), std::string(kRoom, '\x80')}),
    [](const ::testing::TestParamInfo<LongReply>& info) { return std::string(info.param.name); });

TEST_F(ChatToggle, WithSettingOffDisallowedTheLineIsChatAndTheEarlierChoiceWaits) {
    s.server.Player(2).Says("hidebeam");
    s.server.Command("emberline_allowsetoff 0");
    // A changed setting is not expected to act at once; the test lets kSurePoll pass after each
    // change before it looks at the lasers.
    s.server.RunFor(e2e::kSurePoll);
    EXPECT_EQ(LasersSentTo(2), 5) << "the choice no longer applies";

    s.server.Player(1).Says("hidebeam");
    s.server.RunFrame();
    EXPECT_TRUE(s.server.game().HeardChat("hidebeam"));
    EXPECT_TRUE(s.RepliesTo(1).empty());
    // This would be 5 even if Alice's choice had been stored, since the setting is off. Only the
    // check after it is switched on again proves that nothing was kept.
    EXPECT_EQ(LasersSentTo(1), 5);

    s.server.Command("emberline_allowsetoff 1");
    s.server.RunFor(e2e::kSurePoll);
    EXPECT_EQ(LasersSentTo(2), 0) << "Bob's choice is back";
    EXPECT_EQ(LasersSentTo(1), 5) << "Alice's line was only chat";
}

TEST(ChatToggleBots, BotsShowLasersAndGetNoReply) {
    ScenarioServer s("cstrike");
    s.MapLoads();
    host::Player alice = s.JoinsWithLaser(1, {"Alice", "gign"});
    host::Player bot = s.BotJoinsWithLaser(2, {"Bot", "urban"});
    host::Player late = s.BotJoinsWithLaser(3, {"Late bot", "sas"}, host::BotRoute::kPostThinkOnly);
    s.server.RunFrame();
    // The kPostThinkOnly bot takes the laser weapon again after a first frame, and its laser is
    // checked only after the next one.
    late.SwitchesTo(e2e::kLaserWeapon);
    s.server.RunFrame();
    // Fatal, because the rest of the test uses the entities of these lasers.
    ASSERT_TRUE(s.ShowsLaser(2));
    ASSERT_TRUE(s.ShowsLaser(3));
    EXPECT_TRUE(alice.Sees(s.LaserOf(2).beam));
    EXPECT_TRUE(alice.Sees(s.LaserOf(3).dot));

    for (host::Player b : {bot, late}) {
        b.ClearReceived();
        b.Says("hidebeam");
        // A bot's line is still taken from the game; only the reply is left out.
        EXPECT_EQ(s.server.hooks().Last(&DLL_FUNCTIONS::pfnClientCommand), MRES_SUPERCEDE);
        EXPECT_TRUE(b.Received("TextMsg").empty()) << "bot " << b.index();
    }
    s.server.RunFrame();
    EXPECT_FALSE(s.server.game().HeardChat("hidebeam"));
    EXPECT_TRUE(alice.Sees(s.LaserOf(2).beam)) << "a bot hides lasers only from itself";
    EXPECT_TRUE(alice.Sees(s.LaserOf(3).dot));
}

}  // namespace
