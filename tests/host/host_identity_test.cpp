// Who the engine says a player is (userid, auth ID), and how it splits a
// console line into the words a server command reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server.h"

namespace {

using host::PlayerOptions;
using host::Server;
using host::ServerOptions;

int UserId(Server& s, int index) {
    return s.engine().table().pfnGetPlayerUserId(s.Entity(index));
}

// Returns a copy: the engine answers from one buffer, so a kept pointer would change with the next
// call, and alice below is compared after several.
std::string AuthId(Server& s, int index) {
    return s.engine().table().pfnGetPlayerAuthId(s.Entity(index));
}

TEST(HostIdentity, UseridsCountConnectionsAndSurviveAMapChange) {
    Server s;
    s.LoadMap("crossfire");
    s.Join(1, {"Alice"});
    s.JoinAsBot(2, {"Bot"});
    s.Join(3, {"Carol"});
    EXPECT_EQ(UserId(s, 1), 1);
    EXPECT_EQ(UserId(s, 2), 2);
    EXPECT_EQ(UserId(s, 3), 3);
    s.LoadMap("bounce");
    EXPECT_EQ(UserId(s, 1), 1);
    EXPECT_EQ(UserId(s, 2), 2);
    // A reconnect is a new connection.
    s.Leave(1);
    EXPECT_EQ(UserId(s, 1), -1);
    s.Join(1, {"Alice"});
    // Slot 1 again, but userids 1 to 3 have been given out, the bot's included, so the fourth
    // connection gets 4.
    EXPECT_EQ(UserId(s, 1), 4);
    EXPECT_EQ(s.engine().table().pfnGetPlayerUserId(nullptr), -1);
    EXPECT_EQ(UserId(s, 0), -1);
}

TEST(HostIdentity, AuthIdsAreBotLanOrAStreamOfSteamIds) {
    Server internet;
    internet.LoadMap("crossfire");
    internet.Join(1, {"Alice"});
    internet.Join(2, {"Bob"});
    internet.JoinAsBot(3, {"Bot"});
    internet.JoinAsProxy(4, {"Proxy"});
    internet.Join(5, PlayerOptions{"Pending"}.AuthId("STEAM_ID_PENDING"));
    std::string alice = AuthId(internet, 1);
    // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
    // digits open.
    EXPECT_EQ(alice.rfind("STEAM_0:", 0), 0u) << alice;
    EXPECT_NE(AuthId(internet, 2), alice);
    EXPECT_EQ(AuthId(internet, 3), "BOT");
    EXPECT_EQ(AuthId(internet, 4), "HLTV");
    EXPECT_EQ(AuthId(internet, 5), "STEAM_ID_PENDING");
    EXPECT_EQ(AuthId(internet, 6), "");
    internet.LoadMap("bounce");
    EXPECT_EQ(AuthId(internet, 1), alice);

    Server lan(ServerOptions().Lan());
    lan.LoadMap("crossfire");
    lan.Join(1, {"Alice"});
    lan.JoinAsBot(2, {"Bot"});
    EXPECT_EQ(AuthId(lan, 1), "STEAM_ID_LAN");
    EXPECT_EQ(AuthId(lan, 2), "BOT");
}

TEST(HostIdentity, TheAuthIdAnswerIsOneBufferThatTheNextCallOverwrites) {
    Server s;
    s.LoadMap("crossfire");
    s.Join(1, {"Alice"});
    s.JoinAsBot(2, {"Bot"});
    const char* first = s.engine().table().pfnGetPlayerAuthId(s.Entity(1));
    std::string kept = first;
    s.engine().table().pfnGetPlayerAuthId(s.Entity(2));
    EXPECT_STREQ(first, "BOT");
    EXPECT_NE(kept, "BOT");
}

// What the server command saw of the line that ran it.
std::vector<std::string> g_argv;
std::string g_args;

// The command handler takes no arguments, so it finds its server through Current(). Clearing first
// means the last run wins: "seen a; seen b c" runs it twice and leaves seen, b, c.
void RecordArguments() {
    const enginefuncs_t& eng = Server::Current()->engine().table();
    g_argv.clear();
    for (int i = 0; i < eng.pfnCmd_Argc(); ++i)
        g_argv.push_back(eng.pfnCmd_Argv(i));
    g_args = eng.pfnCmd_Args();
}

// argv counts the command's own name as word 0; args is the raw text after it, with quotes, inner
// blanks and comments kept.
struct SplitCase {
    const char* line;
    std::vector<std::string> argv;
    const char* args;
};

class HostCommandSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(HostCommandSplit, TheCommandReadsTheWordsTheEngineMadeOfTheLine) {
    Server s;
    s.engine().AddServerCommand("seen", RecordArguments, false);
    // Emptied so that words left by the case before cannot pass for this one's if the command
    // never runs.
    g_argv.clear();
    s.Command(GetParam().line);
    EXPECT_EQ(g_argv, GetParam().argv);
    EXPECT_EQ(g_args, GetParam().args);
    // An index past the last word gives a readable string, not null, so a command may read an
    // argument before it checks the count.
    EXPECT_STREQ(s.engine().table().pfnCmd_Argv(99), "");
}

// Outside quotes, each of : ( ) , and ' is a word of its own, so an unquoted STEAM_0:1:5 takes
// five words and a command must join them or read args. In "Big "Al" Smith" the second quote
// closes the first word, blank included; Al" and Smith" then start without a quote and keep
// theirs.
INSTANTIATE_TEST_SUITE_P(
    Lines, HostCommandSplit,
    ::testing::Values(SplitCase{"seen", {"seen"}, ""},
                      SplitCase{"seen  one\ttwo ", {"seen", "one", "two"}, "one\ttwo "},
                      SplitCase{"seen \"Big Al\" laser on", {"seen", "Big Al", "laser", "on"}, "\"Big Al\" laser on"},
                      SplitCase{"seen \"\" x", {"seen", "", "x"}, "\"\" x"},
                      // A quote inside a word does not start a quoted part.
                      SplitCase{"seen Al\"s", {"seen", "Al\"s"}, "Al\"s"},
                      SplitCase{"seen \"Big \"Al\" Smith\"", {"seen", "Big ", "Al\"", "Smith\""}, "\"Big \"Al\" Smith\""},
                      SplitCase{"seen \"open to the end", {"seen", "open to the end"}, "\"open to the end"},
                      SplitCase{"seen STEAM_0:1:5", {"seen", "STEAM_0", ":", "1", ":", "5"}, "STEAM_0:1:5"},
                      SplitCase{"seen \"a:b\" (c),d'e",
                                {"seen", "a:b", "(", "c", ")", ",", "d", "'", "e"},
                                "\"a:b\" (c),d'e"},
                      SplitCase{"seen one // a comment", {"seen", "one"}, "one // a comment"},
                      SplitCase{"seen \"x;y\" z", {"seen", "x;y", "z"}, "\"x;y\" z"},
                      SplitCase{"seen a; seen b c", {"seen", "b", "c"}, "b c"},
                      SplitCase{"seen a\nseen d", {"seen", "d"}, "d"}));

TEST(HostCommandSplitLimit, TheEngineKeepsEightyWords) {
    Server s;
    s.engine().AddServerCommand("seen", RecordArguments, false);
    std::string line = "seen";
    for (int i = 1; i < 100; ++i)
        line += " w" + std::to_string(i);
    s.Command(line);
    // The line has 100 words, seen and w1 to w99. Words 0 to 79 are kept, so the last is w79; the
    // rest are dropped and the command still runs.
    ASSERT_EQ(g_argv.size(), 80u);
    EXPECT_EQ(g_argv.back(), "w79");
}

}  // namespace
