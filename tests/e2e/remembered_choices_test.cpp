// Players' choices outlast the map: with emberline_remember 1 a player's
// view choice ("hidebeam") and his laser permission are kept by his auth ID
// across map changes, reconnects and a restart of the server, in a players
// file beside the INI; at the default 0 every choice ends with the map, as
// it always has. Hostile files are read for what is good in them and are
// never replaced, and nothing is written through a link.
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "scenario_support.h"

namespace {

using e2e::kLaserWeapon;

// Relative to the game folder, as ServerFolder's calls take it. The plug-in's console lines name
// the same file with "cstrike/" in front.
constexpr const char* kPlayersFile = "addons/emberline/emberline_players.txt";
const std::string kAlice = "STEAM_0:1:1001";
const std::string kBob = "STEAM_0:0:2002";
// What the plug-in writes ahead of the player lines. Tests compare whole files against it, so a
// changed word or line break here fails them. Files written by hand below carry only the first of
// the two lines and are read all the same.
const std::string kHeader =
    "emberline_players 1\n# auth ID, laser on|off, view show|hide; the player seen longest ago first\n";

// A server in the given folder with the built plug-in, on a map with a far
// wall, players in their lanes holding the laser weapon.
class Remembering {
public:
    explicit Remembering(const std::string& remember = "1", host::ServerOptions options = host::ServerOptions())
        : server(options.GameDir("cstrike")) {
        // EXPECT, since an ASSERT cannot return out of a constructor: after a failed load the test
        // is marked failed but runs on.
        loaded = server.LoadPlugin();
        EXPECT_TRUE(loaded) << server.load_error();
        // Set before any map is loaded, so a test's first map and first join already run under the
        // wanted setting.
        server.SetCvar("emberline_remember", remember);
    }

    void MapLoads(const std::string& name = "de_dust2") { server.LoadMap(e2e::RangeMap(name)); }
    // The map starts, and Alice and Bob join it in slots 1 and 2.
    void MapLoadsWithAliceAndBob(const std::string& name = "de_dust2") {
        MapLoads(name);
        Joins(1, kAlice);
        Joins(2, kBob);
    }

    // The index picks both the slot and the lane, so players in different slots do not share a
    // lane. Admin commands find their target by name: a test that uses them by name has to pass
    // one, as the others all join as "Player".
    host::Player Joins(int index, const std::string& authId, const std::string& name = "Player") {
        host::Player p = server.Join(index, host::PlayerOptions(name).AuthId(authId));
        p.SetOrigin(e2e::LaneOf(index));
        p.SetViewAngles(Vector(0.0f, 0.0f, 0.0f));
        p.SwitchesTo(kLaserWeapon);
        return p;
    }
    // Every player takes the laser weapon again (after a map change the
    // game tells the weapon anew) and a frame runs.
    void Frame() {
        // Slots 1 to 4 are covered; a test that puts a player in a higher slot has to hand him the
        // weapon itself.
        for (int i = 1; i <= 4; ++i)
            if (server.IsConnected(i))
                server.Player(i).SwitchesTo(kLaserWeapon);
        // Two engine frames per call, so calling Frame() twice runs four.
        server.RunFrame();
        server.RunFrame();
    }

    // LaserEntities() holds beams and dots together, so the dots are taken off: three players with
    // a laser give 6 entities, 3 of them dots, and the result is 3. As a player has one beam, this
    // is also the number of players showing a laser.
    int BeamCount() { return static_cast<int>(LaserEntities().size()) - DotCount(); }
    // How many laser entities (beams and dots) the viewer was sent.
    int LasersSeenBy(int viewer) {
        // The viewer's own beam and dot count as well. Zero therefore means that he is not even
        // sent his own laser, and a player alone on the map can still be asked.
        int n = 0;
        for (edict_t* e : LaserEntities())
            if (server.WasSent(viewer, e))
                ++n;
        return n;
    }
    bool SeesLasers(int viewer) { return LasersSeenBy(viewer) > 0; }

    host::Server server;
    bool loaded = false;

private:
    std::vector<edict_t*> LaserEntities() {
        std::vector<edict_t*> out;
        for (edict_t* e : server.EntitiesOfClass("beam"))
            if (e2e::IsLive(e))
                out.push_back(e);
        // A dot has the class func_wall, which maps use for their own walls, so the class alone
        // would count walls too; IsDot() tells them apart by the model.
        for (edict_t* e : server.EntitiesOfClass("func_wall"))
            if (IsDot(e))
                out.push_back(e);
        return out;
    }
    bool IsDot(edict_t* e) {
        // Liveness is asked first, so the model of an entity that is not live is not looked at.
        // The text is compared, not the string's address or offset.
        return e2e::IsLive(e) && std::string(server.SafeString(e->v.model)) == "sprites/dot.spr";
    }
    int DotCount() {
        int n = 0;
        for (edict_t* e : server.EntitiesOfClass("func_wall"))
            if (IsDot(e))
                ++n;
        return n;
    }
};

// The caller owns the folder; both callers put it into a unique_ptr at once. The INI is written
// here so that it is already part of any listing a test takes before its server starts.
host::ServerFolder* NewFolder() {
    auto* folder = new host::ServerFolder("cstrike");
    EXPECT_TRUE(folder->ok());
    EXPECT_TRUE(folder->Write("addons/emberline/emberline_mm.ini", e2e::StandardIni("cstrike")));
    return folder;
}

// Every name under the game folder, links included, with what a link
// points at.
std::vector<std::string> Listing(const host::ServerFolder& folder) {
    std::vector<std::string> names;
    const std::filesystem::path game = folder.GamePath("");
    // The iterator does not descend into linked folders, so what lies behind a link is not listed.
    for (auto it = std::filesystem::recursive_directory_iterator(game); it != std::filesystem::end(it); ++it) {
        std::string name = std::filesystem::relative(it->path(), game).string();
        // With its target in the entry, a link that was replaced by a plain file, or turned to
        // point elsewhere, makes the listing differ.
        if (it->is_symlink())
            name += " -> " + std::filesystem::read_symlink(it->path()).string();
        names.push_back(name);
    }
    // Directory order is unspecified; without sorting, two listings of an unchanged folder could
    // compare unequal. File contents are not part of a listing: a test that cares about them reads
    // the file as well. A leftover temporary file does show, as an extra name.
    std::sort(names.begin(), names.end());
    return names;
}

class RememberedChoices : public ::testing::Test {
protected:
    // Made anew for each test and destroyed after the test's body, so it outlives every
    // Remembering in there and can still be read once the server is gone.
    std::unique_ptr<host::ServerFolder> folder{NewFolder()};
};

TEST_F(RememberedChoices, AtTheDefaultAChoiceEndsWithTheMapAndNoFileIsWritten) {
    const std::vector<std::string> before = Listing(*folder);
    {
        Remembering s("0");
        s.MapLoadsWithAliceAndBob();
        s.server.Player(1).Says("hidebeam");
        s.Frame();
        ASSERT_FALSE(s.SeesLasers(1));

        s.MapLoads("de_aztec");
        s.Frame();
        EXPECT_TRUE(s.SeesLasers(1)) << "the map change resets the choice";

        // Chosen again, because the map change has just reset it; otherwise the reconnect would
        // have nothing to reset.
        s.server.Player(1).Says("hidebeam");
        s.server.Leave(1);
        s.Joins(1, kAlice);
        s.Frame();
        EXPECT_TRUE(s.SeesLasers(1)) << "a reconnect resets it";
        // An unload is a moment when the table is written if choices are remembered, so the
        // listing is compared after it and not before.
        ASSERT_TRUE(s.server.UnloadPlugin(PT_ANYTIME, PNL_CMD_FORCED));
    }
    EXPECT_EQ(before, Listing(*folder));
}

TEST_F(RememberedChoices, AViewChoiceOutlastsMapChangesAndReconnects) {
    Remembering s;
    s.MapLoadsWithAliceAndBob();
    s.server.Player(1).Says("hidebeam");
    s.Frame();
    ASSERT_FALSE(s.SeesLasers(1));

    s.MapLoads("de_aztec");
    s.Frame();
    EXPECT_FALSE(s.SeesLasers(1)) << "after the map change";
    EXPECT_TRUE(s.SeesLasers(2));

    s.server.Leave(1);
    // Slot 3 instead of 1: a choice kept by slot would not be found here.
    s.Joins(3, kAlice);  // back, in another slot
    s.Frame();
    EXPECT_FALSE(s.SeesLasers(3)) << "after a reconnect";

    // She leaves without a frame in between, so the choice has to be taken over at the moment she
    // leaves.
    s.server.Player(3).Says("showbeam");
    s.server.Leave(3);
    s.Joins(1, kAlice);
    s.Frame();
    EXPECT_TRUE(s.SeesLasers(1)) << "the new choice is the one kept";
}

TEST_F(RememberedChoices, ARememberedPermissionComesAfterTheJoinsDefault) {
    Remembering s;
    // The default is 0 while Alice joins, which leaves her without permission though nobody
    // switched her laser off. It becomes 1 before the next map: if the default won over what is
    // remembered, there would be two beams at the end and not one. Permission concerns her own
    // laser, not her view, so she is still sent Bob's.
    s.server.SetCvar("emberline_laser_default", "0");
    s.MapLoads();
    s.Joins(1, kAlice);
    s.Frame();
    ASSERT_EQ(0, s.BeamCount());

    s.server.SetCvar("emberline_laser_default", "1");
    s.MapLoads("de_aztec");
    s.Joins(2, kBob);
    s.Frame();
    EXPECT_EQ(1, s.BeamCount()) << "Bob's: Alice's join found her remembered without permission";
    EXPECT_TRUE(s.server.WasSent(1, s.server.EntitiesOfClass("beam").front())) << "she still sees lasers";
}

TEST_F(RememberedChoices, AnAdminsSwitchOfAPlayersLaserIsRememberedAtHisReturn) {
    Remembering s;
    s.MapLoads();
    s.Joins(1, kAlice, "Alice");
    s.Joins(2, kBob, "Bob");
    s.server.Command("emberline_player Bob laser off");
    s.server.Command("emberline_player Alice view hide");
    s.server.Leave(2);
    s.server.Leave(1);
    // They come back in each other's slots. Were the settings kept by slot, Bob in slot 1 would
    // have Alice's hidden view and Alice in slot 2 would have no laser. The beam count alone would
    // still be 1, so the two view checks are what tells the difference.
    s.Joins(1, kBob, "Bob");
    s.Joins(2, kAlice, "Alice");
    s.Frame();
    EXPECT_EQ(1, s.BeamCount()) << "Alice's";
    EXPECT_TRUE(s.SeesLasers(1));
    EXPECT_FALSE(s.SeesLasers(2));
}

// "@all" takes the bot too, but only the humans' choices are remembered:
// on the next map the bot, made again through CreateFakeClient, has the
// join's default, and a newcomer in a slot a remembered player left has his
// own.
TEST_F(RememberedChoices, AnAdminsSwitchForAllIsRememberedForTheHumansOnly) {
    const std::string carol = "STEAM_0:1:3003";
    {
        Remembering s;
        s.MapLoads();
        s.Joins(1, kAlice, "Alice");
        s.Joins(2, kBob, "Bob");
        host::Player bot = s.server.JoinAsBot(3, {"Bot"});
        bot.SetOrigin(e2e::LaneOf(3));
        s.Frame();
        ASSERT_EQ(3, s.BeamCount());
        s.server.Command("emberline_player @all laser off");
        s.Frame();
        EXPECT_EQ(0, s.BeamCount());

        s.MapLoads("de_aztec");
        // The bot's own code puts it back past the hooks: the plug-in takes
        // it in at its first think, and hears its weapon after that.
        s.Frame();
        s.Frame();
        EXPECT_EQ(1, s.BeamCount()) << "the bot's";

        // Alice's slot was switched off on the last map. Carol must get the default there, while
        // Bob stays off: with the bot that makes two beams.
        s.server.Leave(1);
        s.Joins(1, carol, "Carol");
        s.Frame();
        EXPECT_EQ(2, s.BeamCount()) << "the bot's and Carol's";
        s.server.Quit();
    }
    const std::string written = folder->Read(kPlayersFile);
    EXPECT_NE(written.find(kAlice + " off show\n"), std::string::npos) << written;
    EXPECT_NE(written.find(kBob + " off show\n"), std::string::npos) << written;
    // Carol chose nothing, yet has a line: what a player joined with is remembered too.
    EXPECT_NE(written.find(carol + " on show\n"), std::string::npos) << written;
    // The engine gives a bot the auth ID "BOT", which would stand at the start of its line.
    EXPECT_EQ(written.find("BOT"), std::string::npos) << written;
}

// The cvar names another file while the server runs: from the next map end
// the whole table goes there, and the first file stays as it was last
// written.
TEST_F(RememberedChoices, AFileNamedWhileTheServerRunsTakesTheWholeTable) {
    const char* second = "addons/emberline/second_server.txt";
    Remembering s;
    s.MapLoads();
    s.Joins(1, kAlice, "Alice");
    s.server.Player(1).Says("hidebeam");
    s.MapLoads("de_aztec");
    const std::string first = folder->Read(kPlayersFile);
    EXPECT_EQ(kHeader + kAlice + " on hide\n", first);

    // Set in the middle of a map, with Alice's choice already written to the first file. She must
    // still appear in the second one, though nothing of hers changed since: a new name gets the
    // full table, not just what is new.
    s.server.SetCvar("emberline_players_file", second);
    s.Joins(2, kBob, "Bob");
    s.server.Command("emberline_player Bob laser off");
    s.MapLoads("de_dust2");
    EXPECT_EQ(first, folder->Read(kPlayersFile));
    EXPECT_EQ(kHeader + kAlice + " on hide\n" + kBob + " off show\n", folder->Read(second));
}

TEST_F(RememberedChoices, SurviveARestartOfTheServer) {
    {
        Remembering first;
        first.MapLoads();
        first.Joins(1, kAlice);
        // The default is 0 just for Bob's join, which gives him "off" without an admin command;
        // Alice joined before it and keeps "on".
        first.server.SetCvar("emberline_laser_default", "0");
        first.Joins(2, kBob);
        first.server.SetCvar("emberline_laser_default", "1");
        first.server.Player(1).Says("hidebeam");
        first.Frame();
        // The scope ends right after, so the first server is gone before the second starts and the
        // file is all that passes between them.
        first.server.Quit();  // the map ends; the plug-in is never detached
    }
    EXPECT_EQ(kHeader + kAlice + " on hide\n" + kBob + " off show\n", folder->Read(kPlayersFile));

    Remembering second;
    second.MapLoadsWithAliceAndBob();
    second.Joins(3, "STEAM_0:1:3003");
    second.Frame();
    EXPECT_EQ(2, second.BeamCount()) << "Alice's and the newcomer's; Bob has none";
    EXPECT_FALSE(second.SeesLasers(1));
    EXPECT_TRUE(second.SeesLasers(2));
}

TEST_F(RememberedChoices, IdsThatNameNobodyInParticularAreNeverRemembered) {
    const std::vector<std::string> before = Listing(*folder);
    {
        // IDs like these are shared by many players; remembering one would hand a player's choice
        // to a stranger.
        Remembering s("1", host::ServerOptions().Lan());
        s.MapLoads();
        s.Joins(1, "");  // the engine's own ID: STEAM_ID_LAN on a LAN server
        s.Joins(2, "STEAM_ID_PENDING");
        s.Joins(3, "VALVE_ID_LAN");
        // Each makes a choice that differs from the default, so a wrongly accepted ID would show
        // twice: in the view on the next map, and as a file in the folder.
        for (int i : {1, 2, 3})
            s.server.Player(i).Says("hidebeam");
        s.server.JoinAsBot(4, {"Bot"});
        s.MapLoads("de_aztec");
        s.Frame();
        for (int i : {1, 2, 3}) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(s.SeesLasers(i));
        }
        s.server.Quit();
    }
    EXPECT_EQ(before, Listing(*folder)) << "a LAN server remembers nobody";
}

TEST_F(RememberedChoices, AnAdminsEditIsReadAtTheNextMapStart) {
    Remembering s;
    s.MapLoadsWithAliceAndBob();
    s.server.Player(2).Says("hidebeam");
    s.server.Leave(1);
    s.server.Leave(2);
    // Both have left before the map ends, and both still get their lines: leaving does not take a
    // player out of the table.
    s.MapLoads("de_aztec");
    ASSERT_EQ(kHeader + kAlice + " on show\n" + kBob + " on hide\n", folder->Read(kPlayersFile));

    // While neither is in the server, Alice's line changes and Bob's goes.
    ASSERT_TRUE(folder->Write(kPlayersFile, "emberline_players 1\n" + kAlice + " off hide\n"));
    // Nothing was chosen during de_aztec, so its end must leave the edited file alone for the next
    // start to read. The two join after the map has loaded, hence after the file was read.
    s.MapLoadsWithAliceAndBob("de_inferno");
    s.Frame();
    EXPECT_FALSE(s.SeesLasers(1));
    EXPECT_EQ(1, s.BeamCount()) << "Bob's: Alice's line took her permission";
    EXPECT_TRUE(s.SeesLasers(2)) << "Bob's line went: he joined with the defaults";
}

TEST_F(RememberedChoices, APlayerInTheServerKeepsHisChoiceOverAnEditOfHisLine) {
    Remembering s;
    s.MapLoadsWithAliceAndBob();
    s.MapLoads("de_aztec");
    // The edit turns Alice off and drops Bob while both are connected. Their settings in the
    // server win on both counts, and the next write puts both lines back.
    ASSERT_TRUE(folder->Write(kPlayersFile, "emberline_players 1\n" + kAlice + " off hide\n"));
    s.server.Player(2).Says("hidebeam");
    s.MapLoads("de_inferno");
    s.Frame();
    EXPECT_TRUE(s.SeesLasers(1));
    EXPECT_EQ(2, s.BeamCount());
    EXPECT_FALSE(s.SeesLasers(2));
    EXPECT_EQ(kHeader + kAlice + " on show\n" + kBob + " on hide\n", folder->Read(kPlayersFile));
}

TEST_F(RememberedChoices, AChoiceMadeSinceTheLastWriteOutlivesAnEditOfTheFile) {
    Remembering s;
    s.MapLoads();
    s.Joins(1, kAlice);
    s.MapLoads("de_aztec");
    ASSERT_EQ(kHeader + kAlice + " on show\n", folder->Read(kPlayersFile));
    s.server.Player(1).Says("hidebeam");
    // She is out of the server, so it is not her presence that protects the choice but its not
    // having been written yet. The merge goes line by line: Alice's "hide" beats the file's
    // "show", and Bob, unknown to this server so far, is taken from the file.
    s.server.Leave(1);
    // Another server on the install, or an admin, writes the file meanwhile.
    ASSERT_TRUE(folder->Write(kPlayersFile, "emberline_players 1\n" + kAlice + " on show\n" + kBob + " off hide\n"));
    s.MapLoads("de_inferno");
    EXPECT_EQ(kHeader + kAlice + " on hide\n" + kBob + " off hide\n", folder->Read(kPlayersFile));
}

TEST_F(RememberedChoices, AFileGarbledWhileTheServerRunsForgetsNobody) {
    Remembering s;
    s.MapLoadsWithAliceAndBob();
    s.server.Player(2).Says("hidebeam");
    s.server.Leave(1);
    s.server.Leave(2);
    s.MapLoads("de_aztec");
    const std::string garbled = "emberline_players 1\n" + kAlice + " off hide\n" + kBob.substr(0, 9) + "\x7f";
    ASSERT_TRUE(folder->Write(kPlayersFile, garbled));
    s.MapLoads("de_inferno");
    EXPECT_TRUE(s.server.logs().AlertContains(at_console, "line 3: garbled"));
    s.Joins(1, kAlice);
    s.Joins(2, kBob);
    s.Frame();
    EXPECT_EQ(1, s.BeamCount()) << "Bob's: Alice's good line was read, which took her permission";
    EXPECT_FALSE(s.SeesLasers(2)) << "Bob's choice, read well before, is kept";
    s.server.Quit();
    // Bob's setting is in memory but not in the file, and still the file is not rewritten: one bad
    // line is enough to keep it as it is.
    EXPECT_EQ(garbled, folder->Read(kPlayersFile));
}

// What the folder holds before the server starts, what the console says
// about it, and what Alice (the file names her "on hide") then sees.
struct HostileCase {
    const char* name;
    std::function<void(host::ServerFolder&)> prepare;
    std::vector<std::string> console;  // parts of console lines, each in one line
    bool aliceRead;                    // her line was read: she sees nothing
};

// The plug-in is loaded into the test's own process, so this is the ID it puts into the names of
// its new files.
unsigned long ProcessId() {
#if defined(_WIN32)
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

std::string GoodFile() {
    return "emberline_players 1\n" + kAlice + " on hide\n";
}

std::string Path(host::ServerFolder& f, const std::string& relative) {
    return f.GamePath(relative);
}

TEST_F(RememberedChoices, HostileFilesKeepWhatIsGoodInThemAndAreNeverReplaced) {
    const std::string file = "cstrike/addons/emberline/emberline_players.txt";
    // Stands for a file that is not the plug-in's. It has no version line, so it is refused when
    // read as a players file, and its text must be the same afterwards.
    const std::string config = "rcon_password secret\n";
    const std::vector<HostileCase> cases = {
        {"a garbled line",
         [](host::ServerFolder& f) { f.Write(kPlayersFile, GoodFile() + "STEAM_0:1:7 maybe\n\x01\x02\n"); },
         {"'" + file + "' line 3: garbled", "'" + file + "' line 4: garbled",
          "1 players read, 2 lines not read; the file is kept as it is"},
         true},
        {"a line too long",
         [](host::ServerFolder& f) { f.Write(kPlayersFile, GoodFile() + std::string(5000, 'x') + "\n"); },
         {"line 3: too long"}, true},
        {"an unknown version",
         [](host::ServerFolder& f) { f.Write(kPlayersFile, "emberline_players 9\n" + kAlice + " on hide\n"); },
         {"line 1: unknown version"}, false},
        {"no version line", [](host::ServerFolder& f) { f.Write(kPlayersFile, kAlice + " on hide\n"); },
         {"line 1: no version line"}, false},
        {"a duplicate",
         [](host::ServerFolder& f) { f.Write(kPlayersFile, GoodFile() + kAlice + " on show\n"); },
         {"line 3: an auth ID already read on an earlier line"}, true},
        {"a huge file",
         [](host::ServerFolder& f) {
             // Alice's good line stays at the front and the rest is filled with zeros up to 64
             // MiB, four times the limit. She is expected not to be read: the size is judged
             // before the contents.
             f.Write(kPlayersFile, GoodFile());
             std::filesystem::resize_file(f.GamePath(kPlayersFile), 64 * 1024 * 1024);
         },
         {"is larger than 16 MiB: not read, and not replaced"}, false},
#if !defined(_WIN32)  // Wine makes no symbolic links
        {"a link at the file's name",
         [config](host::ServerFolder& f) {
             f.Write("server.cfg", config);
             // The target is relative to the link's own folder: two levels up from
             // addons/emberline is the game folder.
             std::filesystem::create_symlink("../../server.cfg", Path(f, kPlayersFile));
         },
         {"is a link: not read, and not replaced"}, false},
#endif
        {"a second name of another file at the file's name",
         [config](host::ServerFolder& f) {
             f.Write("server.cfg", config);
             // A hard link is a plain file to anyone who looks at it, so this one is opened and
             // turned down for its contents, not for being a link.
             std::filesystem::create_hard_link(Path(f, "server.cfg"), Path(f, kPlayersFile));
         },
         {"line 1: no version line"}, false},
        {"a folder at the file's name",
         [](host::ServerFolder& f) { std::filesystem::create_directories(Path(f, kPlayersFile)); },
         {"is not a plain file"}, false},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<host::ServerFolder> f(NewFolder());
        c.prepare(*f);
        const std::vector<std::string> before = Listing(*f);
        const std::string text = f->Exists(kPlayersFile) ? f->Read(kPlayersFile) : std::string();
        {
            Remembering s;
            s.MapLoadsWithAliceAndBob();
            s.Frame();
            EXPECT_EQ(!c.aliceRead, s.SeesLasers(1));
            for (const std::string& line : c.console)
                EXPECT_TRUE(s.server.logs().AlertContains(at_console, line)) << line;
            // Without a change there would be nothing to save, and an untouched file would prove
            // little. With it, both the map change and the quit are occasions to write.
            s.server.Player(2).Says("hidebeam");  // something to write
            s.MapLoads("de_aztec");
            s.Frame();
            EXPECT_FALSE(s.SeesLasers(2)) << "the table lives on in memory";
            s.server.Quit();
        }
        EXPECT_EQ(before, Listing(*f));
        // symlink_status does not follow links, so the text is compared for plain files, hard
        // links included. For a link or a folder the listing and server.cfg have to do.
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(Path(*f, kPlayersFile)))) {
            // Compared inside EXPECT_TRUE, so a failure prints the message and not up to 64 MiB of
            // text.
            EXPECT_TRUE(f->Read(kPlayersFile) == text) << "the file was changed";
        }
        if (f->Exists("server.cfg")) {
            EXPECT_EQ(config, f->Read("server.cfg"));
        }
    }
}

TEST_F(RememberedChoices, AFileThatCannotBeWrittenIsToldOnceAndTheTableLivesOn) {
    // The cvar names a file in a "folder" that is a plain file.
    ASSERT_TRUE(folder->Write("data", "not a folder\n"));
    const std::vector<std::string> before = Listing(*folder);
    Remembering s;
    s.server.SetCvar("emberline_players_file", "data/players.txt");
    s.MapLoadsWithAliceAndBob();
    s.server.Player(1).Says("hidebeam");
    s.MapLoads("de_aztec");
    // A second change, so that the second map end has something to write as well. Both attempts
    // fail, and the count below must still be 1.
    s.server.Player(2).Says("hidebeam");
    s.MapLoads("de_inferno");
    s.Frame();
    EXPECT_FALSE(s.SeesLasers(1));
    EXPECT_FALSE(s.SeesLasers(2));
    int told = 0;
    for (const std::string& line : s.server.logs().alerts(at_console))
        if (line.find("'cstrike/data/players.txt' cannot be written") != std::string::npos)
            ++told;
    EXPECT_EQ(1, told);
    EXPECT_EQ(before, Listing(*folder));
}

TEST_F(RememberedChoices, ALinkAtTheNewFilesNameIsLeftAloneAndNeverWrittenThrough) {
    ASSERT_TRUE(folder->Write("server.cfg", "rcon_password secret\n"));
    // The first name a freshly loaded plug-in takes for its new file, in
    // this process, made a link by someone else.
    const std::string takenName = std::string(kPlayersFile) + "." + std::to_string(ProcessId()) + ".0.new";
    const std::string taken = folder->GamePath(takenName);
#if defined(_WIN32)
    std::filesystem::create_hard_link(folder->GamePath("server.cfg"), taken);  // Wine makes no symbolic links
#else
    std::filesystem::create_symlink("../../server.cfg", taken);
#endif
    {
        Remembering s;
        s.MapLoads();
        s.Joins(1, kAlice);
        s.server.Player(1).Says("hidebeam");
        s.server.Quit();
    }
    EXPECT_EQ("rcon_password secret\n", folder->Read("server.cfg"));
    // Read through the link, this is server.cfg's text; had the plug-in put its own file in the
    // link's place or removed it, the text would differ. The players file is written all the same,
    // by way of another name.
    EXPECT_EQ("rcon_password secret\n", folder->Read(takenName));
    EXPECT_EQ(kHeader + kAlice + " on hide\n", folder->Read(kPlayersFile));
}

TEST_F(RememberedChoices, ANameThatLeavesTheModFolderIsRefused) {
    ASSERT_TRUE(folder->Write("server.cfg", "rcon_password secret\n"));
    // Absolute paths, ways up with either slash, a drive letter, no name at all and a folder.
    // "./players.txt" would stay inside the game folder and is refused too.
    const char* const names[] = {
        "/tmp/players.txt", "../players.txt", "addons/../../players.txt", "addons\\..\\..\\players.txt",
        "C:/players.txt",   "",               "addons/emberline/",        "./players.txt",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // The names share one folder, so the listing is taken afresh for each; a file left by one
        // name is then reported under that name alone.
        const std::vector<std::string> before = Listing(*folder);
        Remembering s;
        s.server.SetCvar("emberline_players_file", name);
        s.MapLoads();
        s.Joins(1, kAlice);
        s.server.Player(1).Says("hidebeam");
        s.MapLoads("de_aztec");
        s.Frame();
        EXPECT_FALSE(s.SeesLasers(1)) << "remembered in memory all the same";
        EXPECT_TRUE(s.server.logs().AlertContains(
            at_console, std::string("emberline_players_file \"") + name + "\" refused: it must name a file inside"));
        s.server.Quit();
        EXPECT_EQ(before, Listing(*folder));
        // Where "../players.txt" and "addons/../../players.txt" would end up: one level above the
        // game folder, outside what Listing() covers.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder->root()) / "players.txt"));
    }
    EXPECT_FALSE(std::filesystem::exists("/tmp/players.txt"));
}

TEST_F(RememberedChoices, AnUnloadWritesTheChoicesOfThePlayersStillInTheServer) {
    Remembering s;
    s.MapLoads();
    s.Joins(1, kAlice);
    s.server.Player(1).Says("hidebeam");
    // Neither the join nor the choice writes by itself, so the file found below comes from the
    // unload; no map has ended and Alice has not left.
    ASSERT_FALSE(folder->Exists(kPlayersFile));
    ASSERT_TRUE(s.server.UnloadPlugin(PT_ANYTIME, PNL_CMD_FORCED));
    EXPECT_EQ(kHeader + kAlice + " on hide\n", folder->Read(kPlayersFile));
}

}  // namespace
