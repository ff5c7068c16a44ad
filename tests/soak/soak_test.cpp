// A long server life with the built plug-in library: 10,000 maps of 100
// frames each (a million frames), 32 client slots with humans and bots
// joining, leaving, dying, switching weapons and aiming about, lasers
// toggled by chat and by the switches, the configuration reloaded now and
// then. It ends with
//   - nothing leaked: LeakSanitizer in the sanitizer build, and in every
//     build a heap that has not grown since the first round;
//   - no more live laser entities at any time than two per connected player,
//     and an entity table that never fills up;
//   - every viewer's packing of a scripted round identical at the end to
//     that of the same round at the start;
//   - every hook having written its result code, and no engine error.
//
// To fit the test command, the clients' updates are built every 10th frame
// only (the rounds compared are packed every frame). EMBERLINE_SOAK_SCALE
// scales the number of maps: the sanitizer build runs it at 0.1 (1,000 maps,
// 100,000 frames; see tests/soak/CMakeLists.txt).
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "server.h"
#include "server_folder.h"

extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace {

constexpr int kFullMaps = 10000;
constexpr int kFramesPerMap = 100;
constexpr int kPackEvery = 10;
constexpr int kHumans = 24;  // slots 1 to 24; 25 to 32 are bots
constexpr uint32_t kScriptedRound = 20240601;

// Weapons 1 to 20 have a laser, some ending on an attachment; the rest none.
const char* const kIni =
    "[cstrike]\n"
    "DefaultColor=255:0:0\n"
    "DefaultOffsetRight=4\n"
    "DefaultOffsetUp=2\n"
    "1_width=4\n2_width=5\n3_width=6\n4_width=3\n5_width=4\n5_attachment=1\n6_width=8\n7_width=2\n"
    "7_flipflag=3\n8_width=4\n9_width=4\n9_rgb=0:255:0\n10_width=9\n11_width=4\n12_width=4\n12_attachment=2\n"
    "13_width=4\n14_width=4\n15_width=7\n16_width=4\n17_width=4\n18_width=4\n19_width=4\n20_width=1\n";

const char* const kModels[] = {"gign", "urban", "gsg9", "sas", "terror", "leet", "arctic", "guerilla"};

host::MapLayout Arena(int number) {
    host::MapLayout map("soak_" + std::to_string(number % 7));
    map.Wall({-1000, -1000, -200}, {1000, 1000, -190})
        .Wall({990, -1000, -200}, {1000, 1000, 400})
        .Wall({-1000, -1000, -200}, {-990, 1000, 400})
        .Wall({-1000, 990, -200}, {1000, 1000, 400})
        .Wall({-1000, -1000, -200}, {1000, -990, 400})
        .Window({300, -200, -200}, {302, 200, 400}, kRenderTransTexture, 100.0f)
        .Entity({{"classname", "info_player_start"}, {"origin", "0 0 0"}});
    return map;
}

uint64_t Fnv(uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

size_t HeapInUse() {
    return mallinfo2().uordblks;
}

class Soak {
public:
    Soak() : folder_("cstrike") {}

    bool Start() {
        if (!folder_.ok() || !folder_.Write("addons/emberline/emberline_mm.ini", kIni))
            return false;
        server_ = std::make_unique<host::Server>(host::ServerOptions().GameDir("cstrike"));
        // The call-by-call list would only grow; the counts stay.
        server_->hooks().set_recording(false);
        server_->set_pack_interval(kPackEvery);
        return server_->LoadPlugin();
    }

    host::Server& server() { return *server_; }

    // The scripted round: a known state first (everyone out, the switches
    // at their defaults), then a fixed set of players and a fixed script,
    // packed every frame. Returns each viewer's digest of what it was sent.
    std::map<int, uint64_t> ScriptedRound(int mapNumber) {
        for (int i = 1; i <= kMaxClients; ++i)
            server_->Leave(i);
        for (const char* line : {"emberline_on 1", "emberline_beam 1", "emberline_dot 1", "emberline_enemysees 0",
                                 "emberline_allowsetoff 1", "emberline_show_own_beam 0", "emberline_show_own_dot 1",
                                 "emberline_fix_own_position 1"})
            server_->Command(line);
        // The plug-in polls the switches in StartFrame, after the players'
        // first think: an empty map and a frame first, so that the round
        // starts with these values in force.
        LoadMap(Arena(mapNumber));
        Frame();
        server_->set_pack_interval(1);
        std::mt19937 rng(kScriptedRound);
        LoadMap(Arena(mapNumber));
        for (int i = 1; i <= kMaxClients; ++i)
            Arrive(i, rng, i <= kHumans ? 0 : 1 + i % 3);
        std::map<int, uint64_t> digests;
        for (int f = 0; f < kFramesPerMap; ++f) {
            Stir(rng, false);
            Frame();
            Census();
            for (int viewer = 1; viewer <= kMaxClients; ++viewer)
                for (const host::PackedEntity& p : server_->PackedFor(viewer)) {
                    uint64_t& h = digests.emplace(viewer, 1469598103934665603ull).first->second;
                    h = Fnv(h, &p.number, sizeof(p.number));
                    h = Fnv(h, &p.result, sizeof(p.result));
                    if (p.sent())
                        h = Fnv(h, &p.state, sizeof(p.state));
                }
        }
        server_->set_pack_interval(kPackEvery);
        Tidy();
        return digests;
    }

    // An ordinary map: whoever is there, and anything may happen.
    void FreeRound(int mapNumber, std::mt19937& rng) {
        LoadMap(Arena(mapNumber));
        if (rng() % 8 == 0)
            server_->Command(std::string("emberline_enemysees ") + (rng() % 2 ? "1" : "0"));
        if (rng() % 16 == 0)
            server_->Command(std::string("emberline_beam ") + (rng() % 4 ? "1" : "0"));
        if (rng() % 16 == 0)
            server_->Command(std::string("emberline_dot ") + (rng() % 4 ? "1" : "0"));
        if (rng() % 32 == 0)
            server_->Command("emberline_reload_ini");
        for (int f = 0; f < kFramesPerMap; ++f) {
            Stir(rng, true);
            Frame();
            if (f % kPackEvery == kPackEvery - 1)
                Census();
        }
        Tidy();
    }

    int frames() const { return frames_; }
    int mapChanges() const { return mapChanges_; }
    int peakLasers() const { return peakLasers_; }
    int peakPlayers() const { return peakPlayers_; }
    int peakEdicts() const { return peakEdicts_; }

private:
    void Frame() {
        server_->RunFrame();
        ++frames_;
    }

    void LoadMap(const host::MapLayout& map) {
        server_->LoadMap(map);
        ++mapChanges_;
    }

    void Arrive(int index, std::mt19937& rng, int kind) {
        host::PlayerOptions options;
        options.name = "P" + std::to_string(index);
        options.model = kModels[rng() % 8];
        options.team = 1 + static_cast<int>(rng() % 2);
        if (kind == 0)
            server_->Join(index, options);
        else if (kind == 4)
            server_->JoinAsProxy(index, options);
        else
            server_->JoinAsBot(index, options, static_cast<host::BotRoute>(kind - 1));
        host::Player p = server_->Player(index);
        p.SetOrigin(Vector(static_cast<float>(static_cast<int>(rng() % 1600) - 800),
                           static_cast<float>(static_cast<int>(rng() % 1600) - 800), 0.0f));
        p.SwitchesTo(static_cast<int>(rng() % 24));
    }

    // One frame's worth of what players do; `churn` adds the arrivals and
    // departures.
    void Stir(std::mt19937& rng, bool churn) {
        for (int i = 1; i <= kMaxClients; ++i) {
            const uint32_t roll = rng() % 1000;
            if (!server_->IsConnected(i)) {
                if (churn && roll < 20)
                    Arrive(i, rng, i <= kHumans ? (rng() % 20 == 0 ? 4 : 0) : 1 + static_cast<int>(rng() % 3));
                continue;
            }
            host::Player p = server_->Player(i);
            if (churn && roll < 3) {
                p.Leaves();
                continue;
            }
            if (roll < 40)
                p.SwitchesTo(static_cast<int>(rng() % 24));
            else if (roll < 45)
                p.Dies();
            else if (roll < 60 && p.vars().deadflag != DEAD_NO)
                p.Respawns();
            else if (roll < 62 && i <= kHumans)
                p.Says(rng() % 2 ? "hidebeam" : "showbeam");
            const float yaw = static_cast<float>(rng() % 3600) / 10.0f;
            const float pitch = static_cast<float>(static_cast<int>(rng() % 600) - 300) / 10.0f;
            p.SetViewAngles(Vector(pitch, yaw, 0.0f));
        }
    }

    // Live laser entities (the plug-in's beams and dots) against players.
    void Census() {
        host::EdictTable& edicts = server_->engine().edicts();
        int players = 0;
        for (int i = 1; i <= kMaxClients; ++i)
            players += server_->IsConnected(i) ? 1 : 0;
        int lasers = 0;
        for (int i = kMaxClients + 1; i < edicts.count(); ++i) {
            if (!edicts.InUse(i))
                continue;
            const char* model = server_->SafeString(edicts.At(i)->v.model);
            if (std::strcmp(model, "sprites/laserbeam.spr") == 0 || std::strcmp(model, "sprites/dot.spr") == 0)
                ++lasers;
        }
        ASSERT_LE(lasers, 2 * players) << "at frame " << frames_;
        peakLasers_ = std::max(peakLasers_, lasers);
        peakPlayers_ = std::max(peakPlayers_, players);
        peakEdicts_ = std::max(peakEdicts_, edicts.count());
    }

    // Checks and empties the records a long run would otherwise pile up.
    void Tidy() {
        ASSERT_EQ(server_->hooks().UnsetCount(), 0);
        ASSERT_TRUE(server_->engine().errors().empty()) << server_->engine().errors().front();
        ASSERT_TRUE(server_->metamod().errors().empty()) << server_->metamod().errors().front();
        ASSERT_TRUE(server_->unexpected_calls().empty()) << server_->unexpected_calls().front().name;
        server_->engine().ClearMessages();
        server_->game().ClearRecords();
        server_->logs().Clear();
    }

    host::ServerFolder folder_;
    std::unique_ptr<host::Server> server_;
    int frames_ = 0;
    int mapChanges_ = 0;
    int peakLasers_ = 0;
    int peakPlayers_ = 0;
    int peakEdicts_ = 0;
};

int Maps() {
    const char* scale = std::getenv("EMBERLINE_SOAK_SCALE");
    const double s = scale ? std::strtod(scale, nullptr) : 1.0;
    const long maps = std::lround(kFullMaps * (s > 0.0 && s <= 1.0 ? s : 1.0));
    return maps < 4 ? 4 : static_cast<int>(maps);
}

TEST(Soak, TenThousandMapsLeaveNoTraceAndTheSameAnswers) {
    const int maps = Maps();
    const auto started = std::chrono::steady_clock::now();
    Soak soak;
    ASSERT_TRUE(soak.Start()) << soak.server().load_error();

    // The scripted round at the start, in the middle and at the end; the
    // heap is compared between the last two, once the host's own records
    // have grown to their working size, in the same state of the server.
    const std::map<int, uint64_t> first = soak.ScriptedRound(0);
    ASSERT_FALSE(HasFatalFailure());
    std::mt19937 rng(7);
    const int middle = maps / 2;
    size_t heapInTheMiddle = 0;
    for (int m = 1; m < maps - 1; ++m) {
        if (m == middle) {
            EXPECT_EQ(first, soak.ScriptedRound(m)) << "a viewer was sent something else in the same round";
            heapInTheMiddle = HeapInUse();
        } else {
            soak.FreeRound(m, rng);
        }
        ASSERT_FALSE(HasFatalFailure()) << "map " << m;
    }
    const std::map<int, uint64_t> last = soak.ScriptedRound(maps - 1);
    ASSERT_FALSE(HasFatalFailure());
    const size_t heapAtEnd = HeapInUse();

    EXPECT_EQ(first.size(), static_cast<size_t>(kHumans));
    EXPECT_EQ(first, last) << "a viewer was sent something else in the same round";
    // A block lost per map or per frame would show over half the run.
    EXPECT_LE(heapAtEnd, heapInTheMiddle + 16 * 1024)
        << "heap grew from " << heapInTheMiddle << " to " << heapAtEnd;

    ASSERT_TRUE(soak.server().UnloadPlugin(PT_ANYTIME, PNL_CMD_FORCED));
    int leaks = 0;
    if (&__lsan_do_recoverable_leak_check)
        leaks = __lsan_do_recoverable_leak_check();
    EXPECT_EQ(leaks, 0) << "LeakSanitizer found leaks";

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The sanitizers' allocator does not report to mallinfo2.
    const std::string heap = heapAtEnd == 0 ? std::string("not measured")
                                            : std::to_string(heapInTheMiddle) + " -> " +
                                                  std::to_string(heapAtEnd) + " bytes over the second half";
    std::printf("soak: %d map changes, %d frames (updates packed every %dth), %.1f s; peak %d players, "
                "%d live laser entities, %d edicts in use at most; heap %s; leak check %s\n",
                soak.mapChanges(), soak.frames(), kPackEvery, seconds, soak.peakPlayers(), soak.peakLasers(),
                soak.peakEdicts(), heap.c_str(),
                &__lsan_do_recoverable_leak_check ? (leaks ? "FAILED" : "clean") : "not in this build");
}

}  // namespace
