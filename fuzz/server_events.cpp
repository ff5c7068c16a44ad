// Input format: four header bytes (game folder, deathmatch, number of
// clients, frame time), then events, each one code byte (Event, modulo the
// number of events) followed by its arguments as its handler below reads
// them. Reads past the end give zeros (ByteReader). make_seeds.py writes
// inputs in this format.
#include "server_events.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "laser/start_frame.h"
#include "plugin/exports.h"
#include "player_inputs.h"
#include "plugin_state.h"
#include "server_folder.h"
#include "linked_plugin.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;
using testdata::kChatLines;
using testdata::kPlayerModels;

// Enough for every path through a map's life; more frames per input would
// only make each input slower, as every frame packs every entity for every
// client.
constexpr int kFrameBudget = 128;
// Joins, chat lines and cvar changes use up no frame budget, so the number of events needs a limit
// of its own. Run ignores whatever bytes remain after the 400th event.
constexpr int kMaxEvents = 400;
// Passed to LongText when ReloadIni writes arbitrary content. StructuredIni needs no such limit,
// as it stops after at most 24 lines.
constexpr size_t kMaxIniSize = 16 * 1024;

// The first header byte picks an entry by position, so inserting or reordering names changes what
// stored inputs mean. The same holds for the other tables indexed through Below.
const char* const kGameDirs[] = {"valve", "cstrike", "tfc", "dod", "gearbox", "ns", "ag", "svencoop"};
// 0.01f is listed twice to make the ordinary frame time come up more often. With 0.0f the clock
// may stand still, which is why Frames compares the time before and after a frame.
const float kFrameTimes[] = {0.01f, 0.01f, 0.05f, 0.1f, 0.001f, 0.25f, 1.0f, 0.0f};
// Entry 0 is where the constructor puts the baseline file. ReloadIni picks either entry with the
// lowest bit of its first byte.
const char* const kIniFiles[] = {"addons/emberline/emberline_mm.ini", "emberline_mm.ini"};

const char* const kCvarNames[] = {
    "emberline_on",         "emberline_beam",          "emberline_dot",          "emberline_beamsize",
    "emberline_dotsize",    "emberline_enemysees",     "emberline_allowsetoff",  "emberline_show_own_beam",
    "emberline_show_own_dot", "emberline_fix_own_position", "emberline_debug",     "emberline_hidingbeams",
    "emberline_showingbeams", "emberline_version",     "developer",              "glowstreak_on",
    "glowstreak_beam",      "glowstreak_dot",         "emberline_laser_default", "emberline_maxdistance",
    "emberline_move_threshold", "emberline_remember",
};
// Values at the edges of a parser: 2147483648 and -2147483649 lie one outside a 32-bit int, 1e39
// is beyond the largest float, 1e-45 is near the smallest one above zero, and "%s%s%n%x" would
// show if a value were used as a format string.
const char* const kCvarValues[] = {
    "0",    "1",    "-1",   "nan",  "-nan", "inf",         "-inf",        "1e39", "-1e39", "3.4e38",
    "2147483648", "-2147483649", "0.5", "0.99", "1.0", "", "1e-45", "%s%s%n%x", "  7  ", "2",
    "0.05", "300",
};
// The last entry sets every bit below the sign bit except FL_KILLME, which keeps AddFlags within
// the rule PlayerState follows for SetFlags.
const int kPlayerFlags[] = {FL_PROXY, FL_FAKECLIENT, FL_NOTARGET, FL_CLIENT, FL_CUSTOMENTITY, 0x1, 0x4000,
                            0x7FFFFFFF & ~FL_KILLME};
const int kDests[] = {MSG_ONE, MSG_ALL, MSG_BROADCAST, MSG_ONE_UNRELIABLE, MSG_SPEC, MSG_INIT, MSG_PVS, 9};
// CurWeapon stands here twice so that it is drawn twice as often as each of the other names.
const char* const kMessageNames[] = {"CurWeapon", "CurWeapon", "TextMsg", "SayText", "Health", "ResetHUD",
                                     "WeaponList", "AmmoX"};

// Takes the array by reference, so the length is known at compile time and a plain pointer does
// not compile. Helpers that receive a pointer, like pick in ChangeMap, must be given the length as
// well.
template <typename T, size_t N>
constexpr size_t Count(const T (&)[N]) {
    return N;
}

// Made once by PrepareServerFolder and shared by all sessions of the process. It must exist before
// GamePath or a ServerSession is used.
host::ServerFolder* g_folder = nullptr;
std::string g_launchDir;

fs::path GamePath(const std::string& gameDir, const std::string& relative) {
    return fs::path(g_folder->root()) / gameDir / relative;
}

// Reads in binary so that ReloadIni can compare byte for byte with what it wrote. A file that
// cannot be opened gives an empty string.
std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the last character rather than appending one: emberline_mm.ini gives emberline_mm.in~.
// The path must not be empty.
std::string WorkCopyOf(const fs::path& path) {
    std::string s = path.string();
    s.back() = '~';
    return s;
}

// What every input starts with: every weapon of every section has a laser,
// weapon 5 ends on an attachment and weapon 7 has its offsets flipped.
std::string BaselineIni() {
    std::string text;
    for (const char* section : {"standard(valve,gearbox,etc)", "cstrike", "tfc", "dod", "ns", "svencoop"})
        text += std::string("[") + section +
                "]\nDefaultWidth=4\nDefaultColor=255:0:0\nDefaultOffsetRight=3\nDefaultOffsetUp=2\n"
                "5_attachment=1\n7_flipflag=3\n7_rgb=0:255:0\n";
    return text;
}

// A profile file that the loader mostly understands: the section this game
// folder reads, and keys with numbers of every kind.
std::string StructuredIni(ByteReader& in, const std::string& gameDir) {
    static const char* const kNumbers[] = {"0", "1", "4", "-3", "0.5", "255", "2147483648", "1e400",
                                           "nan", "x", "", "17", "255:0:0", "0,255,0", "1:2:3:4", " 8 "};
    static const char* const kSuffixes[] = {"_width", "_rgb", "_offset_right", "_offset_up",
                                            "_offset_forward", "_flipflag", "_attachment"};
    static const char* const kDefaults[] = {"DefaultWidth", "DefaultColor", "DefaultAttachment",
                                            "DefaultOffsetRight", "DefaultOffsetUp", "DefaultOffsetForward",
                                            "DefaultFlipFlag", "AmmoIdIsFlag"};
    // valve, gearbox and ag share one section with a long name; for the other folders the section
    // is named after the folder itself.
    const bool standard = gameDir == "valve" || gameDir == "gearbox" || gameDir == "ag";
    std::string text = "; written by the fuzzer\n[" + (standard ? std::string("standard(valve,gearbox,etc)") : gameDir) +
                       "]\n";
    const int lines = 1 + in.Below(24);
    // Stops once the input is used up, because reads past the end give zeros and would only repeat
    // the line "0_width=0".
    for (int i = 0; i < lines && !in.done(); ++i) {
        const uint8_t what = in.Byte();
        std::string value = kNumbers[in.Below(Count(kNumbers))];
        // The top bit chooses between a default key and a weapon key. 0x83 is 131, and 131 % 8 = 3
        // gives DefaultOffsetRight; 40 has the bit clear, and 40 % 34 = 6 gives a key of weapon 6,
        // with a further draw for its suffix.
        if (what & 0x80)
            text += kDefaults[what % Count(kDefaults)] + std::string("=") + value + "\n";
        else
            text += std::to_string(what % 34) + kSuffixes[in.Below(Count(kSuffixes))] + "=" + value + "\n";
    }
    return text;
}

}  // namespace

// Does its work on the first call only. It has to run before the first ServerSession, which enters
// the folder made here and later returns to the launch directory.
void PrepareServerFolder() {
    if (g_folder)
        return;
    // Taken before the ServerFolder is constructed, so that the directory to return to is known
    // whatever the constructor does to the working directory.
    g_launchDir = fs::current_path().string();
    g_folder = new host::ServerFolder("valve");
    if (!g_folder->ok())
        Invariants::Fail("start", "no server folder");
    // The folder is the working directory only while an input runs:
    // libFuzzer reads and writes its corpus relative to the directory it
    // was started in.
    fs::current_path(g_launchDir);
    // libFuzzer ends by exit(); only a crash leaves the folder behind.
    atexit([] { delete g_folder; });
}

// Reads the four header bytes in their fixed order, then builds everything the events rely on: an
// emptied game folder with the baseline INI, plug-in globals as after loading, a new server, the
// loaded plug-in and a first map. The globals are restored before the server exists, so nothing of
// the previous input is seen by this load.
ServerSession::ServerSession(ByteReader& in) : in_(in), framesLeft_(kFrameBudget) {
    gameDir_ = kGameDirs[in_.Below(Count(kGameDirs))];
    const uint8_t dm = in_.Byte();
    // Six of every eight values give 1.0f, since Frames checks polling only while deathmatch is
    // not zero. A byte of 15 leaves 7 and turns it off; 14 leaves 6 and gives 2.0f.
    const float deathmatch = dm % 8 == 7 ? 0.0f : dm % 8 == 6 ? 2.0f : 1.0f;
    const uint8_t clients = in_.Byte();
    // Half of the byte's values give the full 32 slots. The rest spread over 1 to 32: 128 gives 1
    // and 255 gives 32.
    const int maxClients = clients < 128 ? 32 : 1 + clients % 32;
    const float frametime = kFrameTimes[in_.Below(Count(kFrameTimes))];

    std::error_code ec;
    fs::current_path(g_folder->root(), ec);
    if (ec)
        Invariants::Fail("start", "cannot enter the server folder");
    // An earlier input may have left an INI file under either path in this folder; removing the
    // whole folder keeps each input's result independent of the ones before.
    fs::remove_all(fs::path(g_folder->root()) / gameDir_, ec);
    fs::create_directories(fs::path(g_folder->root()) / gameDir_ / "addons" / "emberline", ec);
    // The stream is a temporary, so it is closed at the end of this statement and the file is
    // complete on disk before the plug-in loads.
    std::ofstream(GamePath(gameDir_, kIniFiles[0]), std::ios::binary | std::ios::trunc) << BaselineIni();

    RestoreLoadTimeState();
    server_ = std::make_unique<host::Server>(
        host::ServerOptions().GameDir(gameDir_).Deathmatch(deathmatch).MaxClients(maxClients).FrameTime(frametime));
    // The call-by-call list would only grow; the counts stay.
    server_->hooks().set_recording(false);
    invariants_ = std::make_unique<Invariants>(*server_);
    LoadPlugin("load");
    AsGame();
    server_->LoadMap(host::MapLayout("fuzz_start").Wall({300, -500, -500}, {310, 500, 500}));
    invariants_->AfterEvent("first map");
}

// Ends a session with the same checked, forced unload that Reload uses, then returns to the
// directory libFuzzer was started in. The unload is skipped if no plug-in is attached.
ServerSession::~ServerSession() {
    if (server_->metamod().attached()) {
        invariants_->BeforeDetach();
        if (!server_->UnloadPlugin(PT_ANYTIME, PNL_CMD_FORCED))
            Invariants::Fail("end", "a forced unload was refused");
        invariants_->AfterDetach("end");
    }
    // The invariants were constructed on *server_, so they go before the server does.
    invariants_.reset();
    server_.reset();
    // With an error code the directory change reports failure without throwing, which a destructor
    // must not do.
    std::error_code ec;
    fs::current_path(g_launchDir, ec);
}

// Shared by the constructor and Reload. Both call RestoreLoadTimeState first, so that the plug-in
// starts from the globals of a fresh library. The event name goes into the failure message.
void ServerSession::LoadPlugin(const std::string& event) {
    if (!server_->LoadPlugin(LinkedPlugin()))
        Invariants::Fail(event, "the plug-in refused to load: " + server_->load_error());
    invariants_->AfterEvent(event);
}

// The end of input is tested only between events here; an event that runs out of bytes halfway
// still finishes, with zeros for its missing arguments.
void ServerSession::Run() {
    while (!in_.done() && eventCount_ < kMaxEvents) {
        ++eventCount_;
        Step();
    }
}

int ServerSession::PlayerIndex() {
    const uint8_t b = in_.Byte();
    return b < 240 ? 1 + b % 32 : b % 34;
}

// Walks round the 32 slots from the one after the index drawn and returns the first that is
// connected: 5 tries 6, 7 up to 32, then 1 to 5. It returns 0 when nobody is connected, and
// callers must handle that.
int ServerSession::ConnectedPlayer() {
    const int wanted = PlayerIndex();
    for (int i = 0; i < 33; ++i) {
        int index = 1 + (wanted + i - 1 + 33) % 32;
        if (server_->IsConnected(index))
            return index;
    }
    return 0;
}

std::string ServerSession::Text() {
    const uint8_t b = in_.Byte();
    if (b < 64)
        return kChatLines[b % Count(kChatLines)];
    // Gives a run of one letter far longer than a chat line: from 64 * 40 = 2560 to 95 * 40 = 3800
    // characters, at the cost of a single input byte.
    if (b < 96)
        return std::string(static_cast<size_t>(b) * 40, 'x');
    return in_.ShortText();
}

// The position of a name is its code in the input, and kEventCount is the bound for drawing one. A
// new event therefore shifts the meaning of stored inputs, and needs an entry in kEventNames and a
// case in Step.
enum Event {
    kJoin,
    kBot,
    kProxy,
    kLeave,
    kSwitch,
    kMessage,
    kUnendedMessage,
    kFrames,
    kPack,
    kChat,
    kCvar,
    kPlayerState,
    kMap,
    kIni,
    kToggle,
    kReload,
    kThink,
    kAdmin,
    kEventCount
};

// Must follow the order of Event. A missing entry would be a null pointer, which Step would then
// append to a string.
const char* const kEventNames[kEventCount] = {
    "join", "bot", "proxy", "leave", "switch", "message", "unended message", "frames", "pack",
    "chat", "cvar", "player state", "map", "ini", "toggle", "reload", "think", "admin",
};

// The engine records who calls it (and whose call made an engine error):
// between the plug-in's hooks, what happens is the game's or the server's
// doing. Loading and console commands leave the caller on the plug-in.
void ServerSession::AsGame() {
    server_->engine().set_caller(host::Caller::kGame);
}

// Runs one event and then the general invariants. Handlers that find nothing to do simply return,
// so the check after the switch still takes place. The caller is reset first because the event
// before may have left it on the plug-in.
void ServerSession::Step() {
    AsGame();
    const int event = in_.Below(kEventCount);
    // Goes into failure messages and the trace. Run counts before calling Step, so the first event
    // is number 1.
    const std::string name = "event " + std::to_string(eventCount_) + " (" + kEventNames[event] + ")";
    // FUZZ_TRACE=1 lists the events of an input as they run.
    static const bool trace = getenv("FUZZ_TRACE") != nullptr;
    if (trace)
        fprintf(stderr, "%s\n", name.c_str());
    switch (event) {
    case kJoin:
    case kBot:
    case kProxy:
        Join(event);
        break;
    case kLeave:
        // Uses the drawn index as it is, not ConnectedPlayer, so a leave can also be asked for a
        // slot with nobody in it.
        server_->Leave(PlayerIndex());
        break;
    case kSwitch: {
        const int index = PlayerIndex();
        const uint8_t how = in_.Byte();
        // Mostly small numbers from -4 to 35, so that values just outside the usual weapon numbers
        // occur too; 45 gives 45 % 40 - 4 = 1. From 200 on, a whole 32-bit value is read.
        const int weapon = how < 200 ? static_cast<int>(how % 40) - 4 : in_.I32();
        server_->Player(index).SwitchesTo(weapon, in_.Byte());
        break;
    }
    case kMessage:
        Message(true);
        break;
    case kUnendedMessage:
        Message(false);
        break;
    case kFrames:
        Frames(1 + in_.Below(8), name);
        break;
    case kPack:
        Pack();
        break;
    case kChat:
        Chat();
        break;
    case kCvar:
        Cvar();
        break;
    case kPlayerState:
        PlayerState();
        break;
    case kMap:
        ChangeMap();
        break;
    case kIni:
        ReloadIni();
        break;
    case kToggle:
        GameToggle();
        break;
    case kReload:
        Reload();
        break;
    case kThink:
        if (int index = ConnectedPlayer())
            server_->Think(index);
        break;
    case kAdmin:
        Admin();
        break;
    default:
        break;
    }
    invariants_->AfterEvent(name);
}

// Runs up to count frames, fewer once the budget shared by the whole input is spent. Each frame is
// checked by itself, so a failure names the exact frame.
void ServerSession::Frames(int count, const std::string& event) {
    for (int i = 0; i < count && framesLeft_ > 0; ++i, --framesLeft_) {
        AsGame();
        // The poll time and the conditions for polling are read before the frame, because the
        // frame itself may change them.
        const float nextPoll = g_NextPollTime;
        const bool polls = server_->metamod().hooked() && server_->map_running() &&
                           server_->globals().deathmatch != 0.0f;
        const float before = server_->globals().time;
        server_->RunFrame();
        const float now = server_->globals().time;
        const std::string what = event + " frame " + std::to_string(i);
        invariants_->AfterEvent(what);
        // A poll is expected only if the clock moved and passed the time noted before the frame.
        // With a poll due at 1.00, a frame from 0.99 to 1.04 must have polled; a frame of zero
        // length is not held to that.
        if (polls && now != before && now > nextPoll)
            invariants_->AfterPoll(what);
        invariants_->CheckLastFramePacking(what);
    }
}

void ServerSession::Join(int kind) {
    const int index = PlayerIndex();
    host::PlayerOptions options;
    // The default name has the form that "Player1" and "player2" in Admin's list can match.
    options.name = in_.Bool() ? in_.ShortText() : "Player" + std::to_string(index);
    options.model = in_.Bool() ? kPlayerModels[in_.Below(Count(kPlayerModels))] : in_.ShortText();
    const uint8_t team = in_.Byte();
    // Small teams from -1 to 5 for most bytes, any 32-bit number for the rest.
    options.team = team < 200 ? static_cast<int>(team % 7) - 1 : in_.I32();
    if (kind == kJoin)
        server_->Join(index, options);
    else if (kind == kBot)
        server_->JoinAsBot(index, options, static_cast<host::BotRoute>(in_.Below(3)));
    else
        server_->JoinAsProxy(index, options);
}

void ServerSession::Message(bool ended) {
    host::GameLibrary& game = server_->game();
    const int dest = kDests[in_.Below(Count(kDests))];
    const uint8_t how = in_.Byte();
    // Three ranges: below 128 a message known by name, 128 to 191 that raw number as the type, and
    // from 192 any 32-bit value. A byte of 8 leaves 0 and means CurWeapon.
    const int type = how < 128 ? game.msg(kMessageNames[how % Count(kMessageNames)]) : how < 192 ? how : in_.I32();
    const int target = in_.Byte() % 40;
    const int args = in_.Below(12);

    if (ended) {
        host::GameLibrary::MessageBuilder m = game.Message(dest, type, target);
        for (int i = 0; i < args && !in_.done(); ++i) {
            const uint8_t kind = in_.Byte();
            // Read for every kind of argument, even for angles, coordinates and strings, which do
            // not use it. An input must therefore hold these bytes before the argument proper.
            // Without the top bit the value runs from -4 to 251.
            const int value = (kind & 0x80) ? in_.I32() : static_cast<int>(in_.Byte()) - 4;
            switch (kind % 8) {
            case 0: m.Byte(value); break;
            case 1: m.Char(value); break;
            case 2: m.Short(value); break;
            case 3: m.Long(value); break;
            case 4: m.Angle(in_.Float()); break;
            case 5: m.Coord(in_.Float()); break;
            case 6: m.String(Text().c_str()); break;
            default: m.Entity(value); break;
            }
        }
        m.Send();
        return;
    }

    // Begun and written, never ended: the next message begins over it.
    host::Metamod& mm = server_->metamod();
    // Target 0 stands for no recipient and becomes a null edict.
    edict_t* to = target ? server_->Entity(target) : nullptr;
    const float* origin = in_.Bool() ? origin_ : nullptr;
    mm.CallEngine<&enginefuncs_t::pfnMessageBegin>(dest, type, origin, to);
    for (int i = 0; i < args && !in_.done(); ++i) {
        const int value = in_.Bool() ? in_.I32() : in_.Byte();
        switch (in_.Below(4)) {
        case 0: mm.CallEngine<&enginefuncs_t::pfnWriteByte>(value); break;
        case 1: mm.CallEngine<&enginefuncs_t::pfnWriteChar>(value); break;
        case 2: mm.CallEngine<&enginefuncs_t::pfnWriteShort>(value); break;
        default: mm.CallEngine<&enginefuncs_t::pfnWriteLong>(value); break;
        }
    }
}

// Asks for one entity to be packed for one viewer, through the same hooked call a frame uses, and
// checks the game's own answer against the final one.
void ServerSession::Pack() {
    host::EdictTable& edicts = server_->engine().edicts();
    const int viewer = in_.Byte() % 34;
    edict_t* host = edicts.At(viewer);
    // Mostly one of the plug-in's own entities, which is where the filter
    // has something to decide.
    edict_t* ent = nullptr;
    const uint8_t pick = in_.Byte();
    // The index and the flip byte are read before pick is looked at, so the event takes the same
    // number of bytes whichever entity is chosen.
    const int index = in_.U16() % edicts.count();
    const uint8_t flip = in_.Byte();
    if (pick < 160) {
        // The lowest bit of pick chooses dot or beam and the bits above it the slot: 7 means the
        // dot of slot 3 % kSlotCount. A slot without that entity falls through to the drawn table
        // index.
        const PlayerSlot& slot = g_Players[(pick >> 1) % kSlotCount];
        ent = (pick & 1) ? slot.dot.entity : slot.beam.entity;
    }
    if (!ent) {
        if (!edicts.InUse(index))
            return;
        ent = edicts.At(index);
    }
    const int e = edicts.IndexOf(ent);
    // The flag is normally true to the entity: 1 for indices 1 to maxClients. For 16 of the 256
    // flip values it is inverted, so that it contradicts the index.
    int player = e >= 1 && e <= server_->engine().maxClients() ? 1 : 0;
    if (flip >= 240)
        player = !player;
    entity_state_t state;
    std::memset(static_cast<void*>(&state), 0, sizeof(state));
    const int result = server_->metamod().CallGame<&DLL_FUNCTIONS::pfnAddToFullPack>(
        &state, e, ent, host, 0, player, static_cast<unsigned char*>(nullptr));
    invariants_->CheckPacked("packing for viewer " + std::to_string(viewer), server_->game().last_pack_result(),
                             result);
}

void ServerSession::Chat() {
    const int index = ConnectedPlayer();
    if (!index)
        return;
    host::Player player = server_->Player(index);
    const uint8_t how = in_.Byte();
    // One byte decides both things: its top bit asks for text of up to 2048 bytes, and the whole
    // byte modulo 3 picks the way it is sent. 0x81 is 129, so it is a long line said to all.
    const std::string text = how & 0x80 ? in_.LongText(2048) : Text();
    switch (how % 3) {
    case 0: player.Says(text); break;
    case 1: player.SaysTeam(text); break;
    default: player.ClientCommand(text); break;
    }
}

void ServerSession::Cvar() {
    const uint8_t how = in_.Byte();
    // Name and value are drawn before the switch, so they take up input bytes even when the event
    // turns out to be a free console line.
    const std::string name = kCvarNames[in_.Below(Count(kCvarNames))];
    const std::string value = (how & 0x40) ? in_.ShortText() : kCvarValues[in_.Below(Count(kCvarValues))];
    switch (how % 3) {
    case 0: server_->SetCvar(name, value); break;
    // The quotes keep a value with spaces, such as "  7  ", together as one console argument.
    case 1: server_->Command(name + " \"" + value + "\""); break;
    default: server_->Command(in_.ShortText()); break;  // any console line
    }
}

// The admin's commands, as rcon or an admin plug-in sends them: the table
// of every player, and one player's laser or view steered, with names and
// userids of the players in the server, of nobody, and of any text.
void ServerSession::Admin() {
    static const char* const kWho[] = {"@all", "@ALL", "#0", "#-1", "#99999999999", "#", "#1x", "Player1",
                                       "player2", "\"\"", "\"two words\"", "a:b", "\"a;b\"", "@"};
    static const char* const kWhat[] = {"laser on", "laser off", "view show", "view hide", "LASER OFF",
                                        "laser", "view maybe", "", "laser on extra", "\"laser on\""};
    const uint8_t how = in_.Byte();
    switch (how % 4) {
    case 0:
        server_->Command("emberline_status");
        break;
    case 1: {
        std::string who;
        const uint8_t pick = in_.Byte();
        // Below 96 a real userid, below 160 a real name in quotes, below 240 a listed special
        // case, otherwise free text. On an empty server the first two become "#0" and an empty
        // quoted name.
        if (pick < 96) {
            const int index = ConnectedPlayer();
            const int userid = index ? server_->engine().table().pfnGetPlayerUserId(server_->Entity(index)) : 0;
            who = "#" + std::to_string(userid);
        } else if (pick < 160) {
            const int index = ConnectedPlayer();
            who = "\"" + (index ? server_->engine().client(index).name : std::string()) + "\"";
        } else if (pick < 240) {
            who = kWho[in_.Below(Count(kWho))];
        } else {
            who = in_.ShortText();
        }
        const std::string what = in_.Byte() < 224 ? kWhat[in_.Below(Count(kWhat))] : in_.ShortText();
        server_->Command("emberline_player " + who + " " + what);
        break;
    }
    case 2:
        server_->SetCvar("emberline_laser_default", (how & 0x80) ? "1" : "0");
        break;
    default:
        server_->Command("emberline_player " + in_.ShortText());
        break;
    }
}

void ServerSession::PlayerState() {
    // Only connected players are changed; without one the event ends here and reads no further
    // arguments.
    const int index = ConnectedPlayer();
    if (!index)
        return;
    host::Player p = server_->Player(index);
    auto vec = [this] { return Vector(in_.Float(), in_.Float(), in_.Float()); };
    switch (in_.Below(11)) {
    case 0: p.SetHealth(in_.Float()); break;
    case 1: p.SetDeadflag(static_cast<int>(in_.Byte() % 5) - 1); break;
    // The engine removes FL_KILLME entities, and nothing removes a player
    // that way: the game never sets it on one.
    case 2: p.SetFlags(in_.I32() & ~FL_KILLME); break;
    case 3: p.AddFlags(kPlayerFlags[in_.Below(Count(kPlayerFlags))]); break;
    case 4: p.RemoveFlags(kPlayerFlags[in_.Below(Count(kPlayerFlags))]); break;
    case 5: p.SetOrigin(vec()); break;
    case 6: p.SetViewOffset(vec()); break;
    case 7: p.SetViewAngles(vec()); break;
    case 8: p.AimAt(vec()); break;
    case 9: p.SetTeam(in_.Bool() ? static_cast<int>(in_.Byte() % 7) - 1 : in_.I32()); break;
    default: p.SetModel(in_.Bool() ? kPlayerModels[in_.Below(Count(kPlayerModels))] : in_.ShortText()); break;
    }
}

void ServerSession::ChangeMap() {
    static const char* const kClasses[] = {"info_tfdetect", "info_player_start", "beam", "func_wall",
                                           "worldspawn", "player", "func_illusionary", ""};
    static const char* const kKeys[] = {"team1_allies", "team2_allies", "team3_allies", "team4_allies",
                                        "defaultctf",   "origin",       "model",        "classname",
                                        "renderamt",    "rendermode",   "TEAM1_ALLIES", "targetname"};
    static const char* const kValues[] = {"1", "2", "15", "-1", "2147483648", "99999999999", "abc", "0",
                                          "*1", "1 2 3", "nan", ""};
    // 200 of the 256 byte values take a table entry, the rest free text, so most keys and values
    // are ones the map code may recognise.
    auto pick = [this](const char* const* table, size_t n) {
        return in_.Byte() < 200 ? std::string(table[in_.Below(static_cast<uint32_t>(n))]) : in_.ShortText();
    };
    // Usually a signed byte times 32, which covers -4096 to 4064 in steps of 32; 0xFF is -1 and
    // gives -32. The remaining 16 values read a raw float, which may be NaN or infinite.
    auto coord = [this] { return in_.Byte() < 240 ? static_cast<float>(static_cast<int8_t>(in_.Byte())) * 32.0f : in_.Float(); };
    auto point = [&] { return Vector(coord(), coord(), coord()); };
    // Map boxes are the right way round, as a compiler writes them.
    Vector lo, hi;
    // Overwrites lo and hi, so each box has to be used before the next call. fmin and fmax return
    // the other operand when one is NaN; a component is NaN only if both corners have it.
    auto box = [&] {
        Vector a = point(), b = point();
        lo = Vector(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z));
        hi = Vector(std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z));
    };

    host::MapLayout map(in_.Bool() ? "fuzz_map" : in_.ShortText());
    for (int n = in_.Below(4); n > 0; --n)
        map.WorldKey(pick(kKeys, Count(kKeys)), pick(kValues, Count(kValues)));
    for (int n = in_.Below(4); n > 0; --n) {
        box();
        map.Wall(lo, hi);
    }
    for (int n = in_.Below(3); n > 0; --n) {
        box();
        map.Window(lo, hi, in_.Below(6), in_.Float());
    }
    for (int n = in_.Below(3); n > 0; --n) {
        host::KeyValues extra;
        for (int k = in_.Below(3); k > 0; --k)
            extra.emplace_back(pick(kKeys, Count(kKeys)), pick(kValues, Count(kValues)));
        box();
        map.Brush(pick(kClasses, Count(kClasses)), lo, hi, in_.Below(6), in_.Float(), extra);
    }
    for (int n = in_.Below(4); n > 0; --n) {
        // The class comes first, but the keys added below may contain "classname" again, so an
        // entity can carry it twice.
        host::KeyValues keys = {{"classname", pick(kClasses, Count(kClasses))}};
        for (int k = in_.Below(5); k > 0; --k)
            keys.emplace_back(pick(kKeys, Count(kKeys)), pick(kValues, Count(kValues)));
        map.Entity(keys);
    }
    // The engine takes deathmatch from its cvar when a map starts, never
    // in the middle of one.
    const uint8_t dm = in_.Byte();
    // Only 32 of the 256 values touch deathmatch, so most map changes keep the mode and the
    // polling that depends on it. 225 turns it on, 224 off.
    if (dm >= 224)
        server_->SetDeathmatch(dm & 1 ? 1.0f : 0.0f);
    server_->LoadMap(map);
}

// Bit 0 picks the path, bits 1 and 2 the content, bit 7 the command. With both content bits set
// the file is deleted, with bit 1 alone it gets arbitrary text, otherwise a structured profile: 7
// deletes the second file, 2 writes raw text to the first.
void ServerSession::ReloadIni() {
    const uint8_t how = in_.Byte();
    const fs::path path = GamePath(gameDir_, kIniFiles[how & 1]);
    std::string text;
    std::error_code ec;
    if ((how & 6) == 6) {
        fs::remove(path, ec);
    } else {
        text = (how & 2) ? in_.LongText(kMaxIniSize) : StructuredIni(in_, gameDir_);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    server_->Command((how & 0x80) ? "emberline_show_ini" : "emberline_reload_ini");

    const std::string event = "INI reload";
    // Both paths are examined, not just the one written, since the file under the other path may
    // still exist from the constructor or an earlier event.
    for (const char* file : kIniFiles) {
        const fs::path p = GamePath(gameDir_, file);
        if (fs::exists(WorkCopyOf(p), ec))
            Invariants::Fail(event, "work copy left beside " + p.string());
    }
    // Neither command may alter the file: it has to hold exactly the bytes written above.
    if ((how & 6) != 6 && ReadWhole(path) != text)
        Invariants::Fail(event, "the configuration file changed");
}

// Switches a behaviour of the simulated game or world. A setting lasts until another toggle
// changes it or the session ends, so later events run under it. 0x83 is 131, and 131 % 7 = 5 makes
// it set_null_hit(true).
void ServerSession::GameToggle() {
    host::GameLibrary& game = server_->game();
    const uint8_t how = in_.Byte();
    const bool on = (how & 0x80) != 0;
    switch (how % 7) {
    case 0: game.set_refuse_effect_classes(on); break;
    case 1: game.HideEntity(in_.U16() % host::kMaxEdicts, in_.Byte() % 34); break;
    case 2: game.ShowEntity(in_.U16() % host::kMaxEdicts, in_.Byte() % 34); break;
    case 3: game.set_slerp_all(on); break;
    case 4: server_->set_pack_drawable_only(on); break;
    case 5: server_->world().set_null_hit(on); break;
    default: server_->world().set_honour_ignore_glass(on); break;
    }
}

// Either checks that an ordinary unload is refused or replaces the plug-in in the middle of a map.
// No map is loaded afterwards, so the new load meets a server with its players and entities
// already there.
void ServerSession::Reload() {
    // "meta unload" outside its phase is refused; a forced one detaches, and
    // the next load meets a fresh library.
    if (in_.Bool()) {
        if (server_->UnloadPlugin(PT_ANYTIME, PNL_COMMAND))
            Invariants::Fail("unload", "an unload outside the plug-in's phase was accepted");
        return;
    }
    invariants_->BeforeDetach();
    if (!server_->UnloadPlugin(PT_ANYTIME, PNL_CMD_FORCED))
        Invariants::Fail("unload", "a forced unload was refused");
    invariants_->AfterDetach("unload");
    // Has to stand between the unload and the next load: earlier it would wipe state the detaching
    // plug-in still uses, later it would wipe what the new load has set up.
    RestoreLoadTimeState();
    LoadPlugin("reload");
}

}  // namespace fuzz
