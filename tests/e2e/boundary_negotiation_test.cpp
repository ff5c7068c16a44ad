// Loading the built library the way Metamod does: version negotiation,
// attach and detach by phase and reason, the table getters' refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "server.h"

namespace {

using host::LogChannel;
using host::Server;
using host::ServerOptions;

std::vector<std::string> Lines(Server& s, LogChannel c) { return s.logs().metamod(c); }

// A server with the library loaded and its engine table handed over, ready
// for Meta_Query.
struct OpenedServer {
    Server server;
    // A constructor cannot use ASSERT_TRUE, which returns from the function on failure, so a
    // failed open is recorded here and the test goes on.
    explicit OpenedServer(const ServerOptions& options = ServerOptions()) : server(options) {
        EXPECT_TRUE(server.OpenPlugin()) << server.load_error();
        // Has to precede Meta_Query: the tests below expect its refusals in the engine's log even
        // when no utility table is passed.
        server.metamod().GiveFnptrs();
    }
};

// One row of the negotiation table. Both line lists are compared whole, so an empty list means
// that channel must stay silent.
struct VersionCase {
    const char* metaVersion;
    int result;
    std::vector<std::string> messages;  // pfnLogMessage lines
    std::vector<std::string> errors;    // pfnLogError lines
    // Stays our own "5:13" unless a newer minor version was accepted.
    const char* ifversAfter;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in VersionCase's namespace;
// without it a failing row would be printed as raw bytes.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << '"' << c.metaVersion << '"'; }

class MetaQueryVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(MetaQueryVersion, NegotiatesAsTheTableSays) {
    const VersionCase& c = GetParam();
    OpenedServer o;
    Server& s = o.server;
    EXPECT_EQ(s.metamod().Query(c.metaVersion), c.result);
    // An assertion, because the next line reads through the pointer.
    ASSERT_NE(s.metamod().info(), nullptr);  // Metamod holds the info whatever the outcome
    EXPECT_STREQ(s.metamod().info()->ifvers, c.ifversAfter);
    // Meta_Attach has not run, so the banner that InitPlugin sends to this same channel is absent
    // and the lists can be compared exactly.
    EXPECT_EQ(Lines(s, LogChannel::kMessage), c.messages);
    EXPECT_EQ(Lines(s, LogChannel::kError), c.errors);
}

const std::string kTooOld = "metamod version is too old for this plugin; update metamod";
const std::string kIncompatible =
    "metamod version is incompatible with this plugin; please find a newer version of this plugin";
// The warning quotes Metamod's text as received, not the parsed numbers, so "abc" and the empty
// text appear unchanged.
std::string Warning(const char* v) {
    return std::string("WARNING: meta-interface version mismatch; requested=") + v + " ours=5:13";
}

// The major number decides first: 4:20 is too old despite its larger minor, and 6:0 is
// incompatible. With equal majors, 5:14 passes and 5:12 does not. "abc" parses to 0:0 and so
// counts as too old. "05:13" differs from ours as text but equals it as numbers, which is accepted
// with a warning and an error line.
INSTANTIATE_TEST_SUITE_P(
    Table, MetaQueryVersion,
    ::testing::Values(
        VersionCase{"5:13", 1, {}, {}, "5:13"},
        VersionCase{"5:14", 1, {}, {}, "5:14"},
        VersionCase{"5:12", 0, {Warning("5:12")}, {kTooOld}, "5:13"},
        VersionCase{"4:20", 0, {Warning("4:20")}, {kTooOld}, "5:13"},
        VersionCase{"abc", 0, {Warning("abc")}, {kTooOld}, "5:13"},
        VersionCase{"", 0, {Warning("")}, {kTooOld}, "5:13"},
        VersionCase{"6:0", 0, {Warning("6:0")}, {kIncompatible}, "5:13"},
        VersionCase{"05:13",
                    1,
                    {Warning("05:13")},
                    {"unexpected version comparison; metavers=05:13, mmajor=5, mminor=13; plugvers=5:13, pmajor=5, "
                     "pminor=13"},
                    "5:13"}),
    [](const ::testing::TestParamInfo<VersionCase>& info) {
        // Test names may hold only letters, digits and underscores, so "5:13" becomes "v5_13_0".
        // The index keeps names unique even if two texts map to the same characters.
        std::string name;
        for (const char* p = info.param.metaVersion; *p; ++p)
            name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return "v" + name + "_" + std::to_string(info.index);
    });

TEST(MetaQuery, NewerMinorVersionIsACopyOfMetamodsText) {
    OpenedServer o;
    std::string version = "5:14";
    ASSERT_EQ(o.server.metamod().Query(version.c_str()), 1);
    // The buffer now reads "5:94", so a record that still pointed into it would fail the next
    // comparison.
    version[2] = '9';  // Metamod's buffer changes; the plug-in kept its own copy
    EXPECT_STREQ(o.server.metamod().info()->ifvers, "5:14");
    // Compares addresses, not text.
    EXPECT_NE(o.server.metamod().info()->ifvers, version.c_str());
}

// Without a utility table the META_ macros write nothing, so the refusal has to show up in the
// engine's log. The info slot must be left unset as well.
TEST(MetaQuery, NullUtilityTableIsRefusedWithALogLine) {
    OpenedServer o;
    EXPECT_EQ(o.server.metamod().Query("5:13", false, /*nullUtilTable=*/true), 0);
    EXPECT_EQ(o.server.metamod().info(), nullptr);
    EXPECT_TRUE(o.server.logs().AlertContains(at_logged, "[Emberline] ERROR: Meta_Query called with null pMetaUtilFuncs\n"));
}

// The utility table is supplied this time, yet the line is still looked for in the engine's log.
TEST(MetaQuery, NullInfoSlotIsRefusedInsteadOfWrittenThrough) {
    OpenedServer o;
    EXPECT_EQ(o.server.metamod().Query("5:13", /*nullInfoSlot=*/true), 0);
    EXPECT_TRUE(o.server.logs().AlertContains(at_logged, "Meta_Query called with null pPlugInfo"));
}

// The setting is cut to a whole number before it is tested: 0.5 and -0.9 become 0 and keep the
// line out, while 2.5 becomes 2 and lets it through.
TEST(MetaQuery, DeveloperLineOnlyWhenDeveloperTruncatesToNonZero) {
    for (const char* developer : {"0", "0.5", "-0.9", "1", "2.5"}) {
        OpenedServer o;
        // Set before Query, since the line under test is written during that call.
        o.server.SetCvar("developer", developer);
        o.server.metamod().Query("5:13");
        // Agrees with truncation for the values listed, none of which is -1 or below.
        bool expected = std::strtod(developer, nullptr) >= 1.0;
        EXPECT_EQ(o.server.logs().AlertContains(at_logged, "[Emberline] dev: called: Meta_Query; version=5:13, ours=5:13\n"),
                  expected)
            << "developer " << developer;
        // The hand-over line is written whatever the developer setting.
        EXPECT_TRUE(o.server.logs().AlertContains(at_logged, "[Emberline] dev: called: GiveFnptrsToDll\n"));
    }
}

// The version text is echoed in the developer line, which makes it a handy way to force an
// overlong message; the cvar must be on for that line to be written.
TEST(LogAlert, LongTextReachesTheEngineCutTo1023Characters) {
    OpenedServer o;
    o.server.SetCvar("developer", "1");
    std::string version(2000, '7');
    o.server.metamod().Query(version.c_str());
    std::string expectedStart = "[Emberline] dev: called: Meta_Query; version=7777";
    const std::string* line = nullptr;
    // Looks for the line by its start, because its end is cut off. With several matches the last
    // one would be taken.
    for (const std::string& a : o.server.logs().alerts(at_logged))
        if (a.rfind(expectedStart, 0) == 0)
            line = &a;
    ASSERT_NE(line, nullptr);
    // The text before the version is 45 characters long, so 978 of the 2000 sevens survive and the
    // closing part with the newline is lost.
    EXPECT_EQ(line->size(), 1023u);
}

struct AttachCase {
    PLUG_LOADTIME phase;
    int result;
};

// The limit matches the loadable field of g_PluginInfo, PT_CHANGELEVEL; changing that field means
// revisiting these rows.
TEST(MetaAttach, AcceptsUpToChangelevelAndRefusesLaterPhases) {
    for (AttachCase c : {AttachCase{PT_STARTUP, 1}, AttachCase{PT_CHANGELEVEL, 1}, AttachCase{PT_ANYTIME, 0},
                         AttachCase{PT_ANYPAUSE, 0}}) {
        // A new server for each phase, so an error line from an earlier round cannot satisfy this
        // one.
        OpenedServer o;
        ASSERT_EQ(o.server.metamod().Query(), 1);
        EXPECT_EQ(o.server.metamod().Attach(c.phase), c.result) << "phase " << c.phase;
        bool refused = o.server.logs().Contains(LogChannel::kError, "Can't load plugin right now");
        // Checks both directions: the line appears on refusal and is absent on success.
        EXPECT_EQ(refused, c.result == 0);
    }
}

// Query has already handed over the utility table, so these refusals are expected on Metamod's
// error channel and not in the engine's log. The inner blocks end the first server's life before
// the second one starts.
TEST(MetaAttach, NullArgumentsAreRefusedWithTheirLines) {
    {
        OpenedServer o;
        o.server.metamod().Query();
        EXPECT_EQ(o.server.metamod().Attach(PT_STARTUP, false, /*nullGlobals=*/true), 0);
        EXPECT_TRUE(o.server.logs().Contains(LogChannel::kError, "Meta_Attach called with null pMGlobals"));
    }
    {
        OpenedServer o;
        o.server.metamod().Query();
        EXPECT_EQ(o.server.metamod().Attach(PT_STARTUP, /*nullFunctionTable=*/true), 0);
        EXPECT_TRUE(o.server.logs().Contains(LogChannel::kError, "Meta_Attach called with null pFunctionTable"));
    }
}

// The plug-in offers the versioned getters, before and after the call, and leaves the other
// entries null. Comparing with the library's exports also catches two getters put in each other's
// place.
TEST(MetaAttach, FillsTheMetaFunctionsWithTheFourGetters) {
    OpenedServer o;
    o.server.metamod().Query();
    ASSERT_EQ(o.server.metamod().Attach(PT_STARTUP), 1);
    const META_FUNCTIONS& f = o.server.metamod().meta_functions();
    EXPECT_EQ(f.pfnGetEntityAPI, nullptr);
    EXPECT_EQ(f.pfnGetEntityAPI_Post, nullptr);
    EXPECT_EQ(f.pfnGetNewDLLFunctions, nullptr);
    EXPECT_EQ(f.pfnGetNewDLLFunctions_Post, nullptr);
    EXPECT_EQ(f.pfnGetEntityAPI2, o.server.metamod().exports().GetEntityAPI2);
    EXPECT_EQ(f.pfnGetEntityAPI2_Post, o.server.metamod().exports().GetEntityAPI2_Post);
    EXPECT_EQ(f.pfnGetEngineFunctions, o.server.metamod().exports().GetEngineFunctions);
    EXPECT_EQ(f.pfnGetEngineFunctions_Post, o.server.metamod().exports().GetEngineFunctions_Post);
}

struct DetachCase {
    PLUG_LOADTIME phase;
    PL_UNLOAD_REASON reason;
    int result;
};

// Up to PT_STARTUP, the unloadable field of g_PluginInfo, any listed reason will do; PT_NEVER
// passes because it ranks lower. In later phases PNL_CMD_FORCED gets through, while a plain
// command or a newer file is refused.
TEST(MetaDetach, ByPhaseAndReason) {
    for (DetachCase c : {DetachCase{PT_NEVER, PNL_COMMAND, 1}, DetachCase{PT_STARTUP, PNL_COMMAND, 1},
                         DetachCase{PT_CHANGELEVEL, PNL_COMMAND, 0}, DetachCase{PT_CHANGELEVEL, PNL_CMD_FORCED, 1},
                         DetachCase{PT_ANYTIME, PNL_FILE_NEWER, 0}, DetachCase{PT_ANYTIME, PNL_CMD_FORCED, 1}}) {
        Server s;
        ASSERT_TRUE(s.LoadPlugin()) << s.load_error();
        EXPECT_EQ(s.metamod().Detach(c.phase, c.reason), c.result) << "phase " << c.phase << " reason " << c.reason;
        EXPECT_EQ(s.logs().Contains(LogChannel::kError, "Can't unload plugin right now"), c.result == 0);
    }
}

TEST(TableGetters, GameTablesRefuseNullAndWrongVersion) {
    Server s;
    ASSERT_TRUE(s.LoadPlugin()) << s.load_error();
    for (bool post : {false, true}) {
        std::string name = post ? "GetEntityAPI2_Post" : "GetEntityAPI2";
        // Loading already called these getters, so their earlier lines must go before this round's
        // are looked for.
        s.logs().Clear();
        DLL_FUNCTIONS out;
        // Filled with a non-zero pattern so that the comparison with zeros below fails if the host
        // never copies its table back.
        memset(&out, 0xAB, sizeof(out));
        auto wrong = s.metamod().CallEntityApi2(post, 139, false, &out);
        EXPECT_EQ(wrong.result, 0);
        EXPECT_EQ(wrong.version, 140);
        EXPECT_TRUE(s.logs().Contains(LogChannel::kDeveloper, "called: " + name + "; version=139"));
        EXPECT_TRUE(s.logs().Contains(LogChannel::kError, name + " version mismatch; requested=139 ours=140"));
        // The host hands in a zeroed table; refused, it comes back zeroed.
        DLL_FUNCTIONS untouched{};
        EXPECT_EQ(memcmp(&out, &untouched, sizeof(out)), 0) << "the caller's table is untouched";

        // The version is the right one here, leaving the null table as the sole reason to refuse.
        auto null = s.metamod().CallEntityApi2(post, 140, /*nullTable=*/true);
        EXPECT_EQ(null.result, 0);
        EXPECT_EQ(null.version, 140);
        // The tab belongs to the plug-in's message and must match it.
        EXPECT_TRUE(s.logs().Contains(LogChannel::kError, name + " called with null\tpFunctionTable"));

        // The counterpart to the refusals: with valid arguments the same getter succeeds.
        EXPECT_EQ(s.metamod().CallEntityApi2(post, 140).result, 1);
    }
}

TEST(TableGetters, EngineTablesRefuseNullAndWrongVersionThroughTheEngineLog) {
    Server s;
    ASSERT_TRUE(s.LoadPlugin()) << s.load_error();
    for (bool post : {false, true}) {
        std::string name = post ? "GetEngineFunctions_Post" : "GetEngineFunctions";
        // Needed for the empty developer channel checked below, since the game table getters wrote
        // there while the plug-in was loading.
        s.logs().Clear();
        auto wrong = s.metamod().CallEngineFunctions(post, 137);
        EXPECT_EQ(wrong.result, 0);
        EXPECT_EQ(wrong.version, 138);
        // The prefix is the logtag followed by a colon, unlike the bracketed form Meta_Query's
        // lines use.
        EXPECT_TRUE(s.logs().AlertContains(at_logged, "Emberline: " + name + " version mismatch; requested=137 ours=138"));

        auto null = s.metamod().CallEngineFunctions(post, 138, /*nullTable=*/true);
        EXPECT_EQ(null.result, 0);
        // The printed parameter name differs between the getters, as passed to HandOutEngineTable.
        std::string arg = post ? "pengfuncsFromEngine_Post" : "pengfuncsFromEngine";
        EXPECT_TRUE(s.logs().AlertContains(at_logged, "Emberline: " + name + " called with null " + arg));
        EXPECT_TRUE(s.logs().metamod(LogChannel::kDeveloper).empty()) << "the engine getters write no developer line";

        EXPECT_EQ(s.metamod().CallEngineFunctions(post, 138).result, 1);
    }
}

// Every hook sits in the table it belongs to, and nothing else is filled.
TEST(HookTables, EachHookIsInItsTable) {
    Server s;
    ASSERT_TRUE(s.LoadPlugin()) << s.load_error();
    // Views a table as an array of pointers and lists the indexes in use. This relies on the
    // tables being made of function pointers the size of a data pointer.
    auto filled = [](const void* table, int slots) {
        std::vector<int> out;
        const void* const* p = static_cast<const void* const*>(table);
        for (int i = 0; i < slots; ++i)
            if (p[i])
                out.push_back(i);
        return out;
    };
    // Turns a member into its index: byte offset divided by pointer size, so the third pointer in
    // a table gives 2.
    auto slot = [](const auto& table, const auto& member) {
        return static_cast<int>((reinterpret_cast<const char*>(&(table.*member)) - reinterpret_cast<const char*>(&table)) /
                                sizeof(void*));
    };
    const DLL_FUNCTIONS& pre = s.metamod().dll_pre();
    std::vector<int> want = {slot(pre, &DLL_FUNCTIONS::pfnSpawn),           slot(pre, &DLL_FUNCTIONS::pfnKeyValue),
                             slot(pre, &DLL_FUNCTIONS::pfnClientDisconnect), slot(pre, &DLL_FUNCTIONS::pfnClientPutInServer),
                             slot(pre, &DLL_FUNCTIONS::pfnClientCommand),    slot(pre, &DLL_FUNCTIONS::pfnServerDeactivate),
                             slot(pre, &DLL_FUNCTIONS::pfnPlayerPostThink),  slot(pre, &DLL_FUNCTIONS::pfnStartFrame)};
    // The wanted slots are written in no fixed order while filled returns them ascending. The
    // match is exact, so adding or dropping a hook in the plug-in means changing this list.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(filled(&pre, kDllFuncCount), want);
    const DLL_FUNCTIONS& post = s.metamod().dll_post();
    EXPECT_EQ(filled(&post, kDllFuncCount), std::vector<int>{slot(post, &DLL_FUNCTIONS::pfnAddToFullPack)});

    const enginefuncs_t& epre = s.metamod().engine_pre();
    std::vector<int> ewant = {slot(epre, &enginefuncs_t::pfnMessageBegin), slot(epre, &enginefuncs_t::pfnMessageEnd),
                              slot(epre, &enginefuncs_t::pfnWriteByte),    slot(epre, &enginefuncs_t::pfnWriteChar),
                              slot(epre, &enginefuncs_t::pfnWriteShort),   slot(epre, &enginefuncs_t::pfnWriteLong)};
    std::sort(ewant.begin(), ewant.end());
    EXPECT_EQ(filled(&epre, kEngineFuncCount), ewant);
    // The four writes reach one and the same handler.
    EXPECT_EQ(epre.pfnWriteByte, epre.pfnWriteChar);
    EXPECT_EQ(epre.pfnWriteByte, epre.pfnWriteShort);
    EXPECT_EQ(epre.pfnWriteByte, epre.pfnWriteLong);
    const enginefuncs_t& epost = s.metamod().engine_post();
    EXPECT_EQ(filled(&epost, kEngineFuncCount), std::vector<int>{slot(epost, &enginefuncs_t::pfnCreateFakeClient)});
}

TEST(EngineTable, A159SlotTableIsCopiedUpTo157AndNothingBeyondIsTouched) {
    Server s(ServerOptions().WideEngineTable());
    ASSERT_TRUE(s.LoadPlugin()) << s.load_error();
    // Map load, join and frames put the plug-in to work after the copy, so a wrong entry has a
    // chance to show as an unexpected call.
    s.LoadMap("de_dust2");
    s.Join(1);
    s.RunFrames(3);
    EXPECT_TRUE(s.engine().ExtraSlotsIntact());
    EXPECT_TRUE(s.unexpected_calls().empty());
}

// Follows the order of the META_LOG calls in InitPlugin.
TEST(Banner, FourLinesWithNameAuthorUrlAndBuildStamp) {
    Server s;
    ASSERT_TRUE(s.LoadPlugin()) << s.load_error();
    const auto& lines = s.logs().metamod(LogChannel::kMessage);
    // Guards the indexing below; more lines may follow the banner.
    ASSERT_GE(lines.size(), 4u);
    // Spelled out in full, so a new version or release date has to be entered here too.
    EXPECT_EQ(lines[0], "Emberline Plugin v3.10, 2004//07//04");
    EXPECT_EQ(lines[1], std::string("by ") + s.metamod().info()->author);
    EXPECT_EQ(lines[2], std::string("   ") + s.metamod().info()->url);
    // "compiled: Mmm dd yyyy,hh:mm:ss EET", the day padded with a space.
    const std::string& stamp = lines[3];
    // The length is checked first because the positions below are fixed: 10 for the label, 11 for
    // the date, a comma, 8 for the time and 4 for the ending make 34.
    ASSERT_EQ(stamp.size(), std::string("compiled: Dec 22 2026,04:05:06 EET").size()) << stamp;
    EXPECT_EQ(stamp.substr(0, 10), "compiled: ");
    EXPECT_EQ(stamp[13], ' ');
    // The month fills positions 10 to 12 and the day 14 and 15, so a day below 10 leaves a space
    // at 14.
    EXPECT_TRUE(stamp[14] == ' ' || isdigit(static_cast<unsigned char>(stamp[14])));
    EXPECT_EQ(stamp[21], ',');
    EXPECT_EQ(stamp[24], ':');
    EXPECT_EQ(stamp[27], ':');
    EXPECT_EQ(stamp.substr(stamp.size() - 4), " EET");
}

}  // namespace
