// Rules of a real engine that the host enforces as engine errors: the size
// of a variable-size user message, when a freed edict comes back and how
// many there may be, the precache table's and SetModel's hold on the
// caller's text, strings that live for one map, and the entity search and
// removal other code uses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "server.h"

namespace {

using host::Caller;
using host::Server;

// Provokes one engine rule per test on a fresh Server, acting through the game library or the
// engine's function table, and then reads the engine's recorded errors. A map is loaded before
// entities or strings are made. Errors stay in the list from one step to the next, so a check for
// exactly one error also shows that the earlier steps raised none. This helper prints the list as
// the failure text of those checks.
std::string Errors(Server& server) { return ::testing::PrintToString(server.engine().errors()); }

// Every kind of argument once (13 bytes on the wire), then a string that
// brings the message to the size asked for.
void SendTextMsgOf(Server& server, int bytes) {
    // The fixed arguments take 1 + 1 + 1 + 2 + 2 + 2 + 4 = 13 bytes and the string's closing zero
    // takes one more, so 192 asks for 178 letters. bytes must be at least 14: a smaller value
    // turns negative and the cast makes it a huge length.
    const std::string padding(static_cast<size_t>(bytes - 13 - 1), 'x');
    server.game()
        .Message(MSG_ALL, "TextMsg")
        .Byte(1)
        .Char(-1)
        .Angle(90.0f)
        .Short(300)
        .Entity(1)
        .Coord(12.5f)
        .Long(70000)
        .String(padding.c_str())
        .Send();
}

TEST(HostUserMessages, AVariableSizeMessageCarriesAtMost192Bytes) {
    Server server;
    server.LoadMap("de_dust2");
    server.Join(1);
    // Drops whatever was recorded during the map load and the join, so the counts below are of
    // this test's messages alone.
    server.engine().ClearMessages();

    SendTextMsgOf(server, 192);
    EXPECT_TRUE(server.engine().errors().empty()) << Errors(server);
    ASSERT_EQ(server.Player(1).Received("TextMsg").size(), 1u);
    EXPECT_EQ(server.Player(1).Received("TextMsg")[0].WireSize(), 192);

    SendTextMsgOf(server, 193);
    ASSERT_EQ(server.engine().errors().size(), 1u);
    EXPECT_EQ(server.engine().errors()[0],
              "MESSAGE_END: Refusing to send user message TextMsg of 193 bytes to client, user message size limit "
              "is 192 bytes");
    // The error is charged to the game because its library sent the message.
    EXPECT_EQ(server.engine().error_callers()[0], Caller::kGame);
    EXPECT_EQ(server.Player(1).Received("TextMsg").size(), 1u) << "the refused message reaches nobody";
}

// Reuse depends on when the edict was freed as well as on how long ago. The edicts taken in
// between stay alive, so early remains the free slot that each new spawn could get.
TEST(HostEdicts, AFreedEdictWaitsHalfASecondAfterTheFirstTwoSecondsOfTheMap) {
    Server server;
    server.LoadMap("de_dust2");
    host::GameLibrary& game = server.game();
    // Freed in the map's first two seconds: taken again at once.
    edict_t* early = game.SpawnEntity("grenade", Vector());
    game.RemoveEntity(early);
    EXPECT_EQ(game.SpawnEntity("grenade", Vector()), early);

    server.RunFor(1.5f);  // past time 2
    game.RemoveEntity(early);
    edict_t* next = game.SpawnEntity("grenade", Vector());
    EXPECT_NE(next, early) << "freed 0 s ago";
    server.RunFor(0.45f);
    edict_t* later = game.SpawnEntity("grenade", Vector());
    EXPECT_NE(later, early) << "freed 0.45 s ago";
    server.RunFor(0.1f);
    EXPECT_EQ(game.SpawnEntity("grenade", Vector()), early) << "freed 0.55 s ago";

    // Tests of stale pointers ask for reuse at once.
    server.engine().edicts().set_reuse_delay(0.0f);
    // The map is well past its second 2 here, so without the zero delay this slot would be held
    // back for half a second.
    game.RemoveEntity(next);
    EXPECT_EQ(game.SpawnEntity("grenade", Vector()), next);
    EXPECT_TRUE(server.engine().errors().empty()) << Errors(server);
}

// No frame runs between the removal and the checks: the slot is marked free inside the call. The
// serial changes at the freeing, not at the next use, so a holder of the pointer and the old
// serial can already tell that the entity is gone.
TEST(HostEdicts, RemoveEntityFreesAtOnceWithANewSerial) {
    Server server;
    server.LoadMap("de_dust2");
    edict_t* e = server.game().SpawnEntity("grenade", Vector(1.0f, 2.0f, 3.0f));
    ASSERT_NE(e, nullptr);
    const int serial = e->serialnumber;
    server.game().RemoveEntity(e);
    EXPECT_TRUE(e->free);
    EXPECT_NE(e->serialnumber, serial);
    EXPECT_EQ(server.engine().calls("pfnRemoveEntity", Caller::kGame), 1u);
}

// SetOrigin and SetSize each link the entity once, with the box the game
// makes of it; the world and a freed edict are never linked. A new edict
// starts with no link of its own, whatever the edict held before.
TEST(HostEdicts, SetOriginAndSetSizeEachLinkTheEntityWithTheGamesBox) {
    Server server;
    server.LoadMap("de_dust2");
    server.engine().edicts().set_reuse_delay(0.0f);
    const enginefuncs_t& eng = server.engine().table();
    edict_t* e = server.game().SpawnEntity("grenade", Vector(10.0f, 20.0f, 30.0f));
    ASSERT_NE(e, nullptr);
    const int index = server.IndexOf(e);
    const uint32_t links = server.engine().link(index).count;
    EXPECT_GE(links, 1u);

    eng.pfnSetSize(e, Vector(-2.0f, -2.0f, 0.0f), Vector(2.0f, 2.0f, 4.0f));
    EXPECT_EQ(server.engine().link(index).count, links + 1);
    EXPECT_EQ(server.engine().link(index).absmin, Vector(7.0f, 17.0f, 29.0f));  // a unit wider
    EXPECT_EQ(server.engine().link(index).absmax, Vector(13.0f, 23.0f, 35.0f));
    eng.pfnSetOrigin(e, Vector(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(server.engine().link(index).count, links + 2);
    EXPECT_EQ(server.engine().link(index).absmin, Vector(-3.0f, -3.0f, -1.0f));
    EXPECT_EQ(e->v.absmin, server.engine().link(index).absmin);

    server.game().RemoveEntity(e);
    eng.pfnSetOrigin(e, Vector(5.0f, 5.0f, 5.0f));
    EXPECT_EQ(server.engine().link(index).count, links + 2) << "a free edict is not linked";
    eng.pfnSetOrigin(server.Entity(0), Vector(5.0f, 5.0f, 5.0f));
    EXPECT_EQ(server.engine().link(0).count, 0u) << "nor the world";

    EXPECT_EQ(server.engine().AllocEdict(), e);
    EXPECT_EQ(server.engine().link(index).count, 0u);
    EXPECT_TRUE(server.engine().errors().empty()) << Errors(server);
}

// limit is the expected globals().maxEntities. The rows without -num_edicts fit 900 + 15 *
// (maxClients - 1): 900 for 1 client, 1125 for 16, 1365 for 32. A given -num_edicts of 2048 is
// used as it stands.
struct LimitCase {
    int maxClients;
    int numEdicts;  // 0: no -num_edicts
    int limit;
};

class HostEdictLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(HostEdictLimit, AllocatingPastTheMapsLimitIsFatal) {
    const LimitCase& c = GetParam();
    Server server(host::ServerOptions().MaxClients(c.maxClients).NumEdicts(c.numEdicts));
    server.LoadMap("de_dust2");
    EXPECT_EQ(server.globals().maxEntities, c.limit);
    // The world and the player slots come first.
    int made = 0;
    // A null from SpawnEntity ends the loop at the limit; the kMaxEdicts bound only keeps the test
    // from running on if no limit is applied.
    while (server.game().SpawnEntity("grenade", Vector()) && made < host::kMaxEdicts)
        ++made;
    // With 32 clients and a limit of 1365 that leaves 1365 - 1 - 32 = 1332 entities. Nobody has
    // joined, yet the player slots are still taken off.
    EXPECT_EQ(made, c.limit - 1 - c.maxClients);
    EXPECT_EQ(server.engine().errors(), std::vector<std::string>{"ED_Alloc: no free edicts"});
}

INSTANTIATE_TEST_SUITE_P(Servers, HostEdictLimit,
                         ::testing::Values(LimitCase{32, 0, 1365}, LimitCase{16, 0, 1125}, LimitCase{32, 2048, 2048},
                                           LimitCase{1, 0, 900}));

TEST(HostPrecache, TheTableAndSetModelKeepTheCallersText) {
    Server server;
    // Static because the engine keeps this address instead of copying the text, so the array has
    // to outlive every use the server makes of it.
    static char name[] = "sprites/glow.spr";
    server.LoadMap("de_dust2");
    // Precache only while the map loads: as in a spawn function.
    server.engine().set_loading(true);
    const int index = server.engine().table().pfnPrecacheModel(name);
    server.engine().set_loading(false);
    ASSERT_GT(index, 0);
    // Compares the two addresses, not the characters; a copy with equal text would fail here.
    EXPECT_EQ(server.engine().ModelName(index), name) << "not a copy";
    EXPECT_EQ(server.engine().table().pfnModelIndex("SPRITES/GLOW.SPR"), index) << "compared ignoring case";

    edict_t* e = server.game().SpawnEntity("grenade", Vector());
    server.engine().table().pfnSetModel(e, name);
    EXPECT_EQ(server.engine().Str(e->v.model), name);
    EXPECT_EQ(e->v.modelindex, index);
    EXPECT_TRUE(server.engine().errors().empty()) << Errors(server);

    // Looking up a name that was never precached is itself an error, so this comes after the check
    // that the list is empty.
    server.engine().table().pfnModelIndex("sprites/none.spr");
    EXPECT_EQ(server.engine().errors(), std::vector<std::string>{"SV_ModelIndex: model sprites/none.spr not precached"});
}

TEST(HostStrings, AStringTOfAnEarlierMapIsAnEngineError) {
    Server server;
    server.LoadMap("de_dust2");
    // A string_t is good only until the next LoadMap. Code that keeps one across maps has to
    // allocate the text again, as the last check does.
    const string_t kept = server.engine().table().pfnAllocString("sprites/laserbeam.spr");
    EXPECT_STREQ(server.SafeString(kept), "sprites/laserbeam.spr");
    EXPECT_TRUE(server.engine().errors().empty()) << Errors(server);

    server.LoadMap("de_aztec");
    // The old value still yields readable filler instead of a null or a crash, so the recorded
    // error is what shows the misuse.
    EXPECT_STREQ(server.SafeString(kept), "#####################") << "the old map's strings are gone";
    ASSERT_EQ(server.engine().errors().size(), 1u);
    EXPECT_NE(server.engine().errors()[0].find("allocated on an earlier map"), std::string::npos) << Errors(server);
    EXPECT_STREQ(server.SafeString(server.engine().table().pfnAllocString("sprites/laserbeam.spr")),
                 "sprites/laserbeam.spr");
}

TEST(HostFindEntity, FindEntityByStringWalksLiveEntitiesInOrderAndEndsOnTheWorld) {
    Server server;
    server.LoadMap("de_dust2");
    host::GameLibrary& game = server.game();
    edict_t* a = game.SpawnEntity("grenade", Vector());
    // Removed below, so that a free slot lies between the two live grenades and the walk has to
    // step over it.
    edict_t* gone = game.SpawnEntity("grenade", Vector());
    edict_t* b = game.SpawnEntity("grenade", Vector());
    game.RemoveEntity(gone);
    EXPECT_EQ(game.FindAllOfClass("grenade"), (std::vector<edict_t*>{a, b}));
    // A search that finds nothing more returns entity 0, not null, so a loop that tests only for
    // null would start over from the world. Null is the answer to an unknown field name, and that
    // raises no error.
    EXPECT_EQ(game.FindEntityByClassname(b, "grenade"), server.Entity(0));
    EXPECT_EQ(server.engine().table().pfnFindEntityByString(nullptr, "no_such_field", "grenade"), nullptr);
    EXPECT_TRUE(server.engine().errors().empty()) << Errors(server);
}

}  // namespace
