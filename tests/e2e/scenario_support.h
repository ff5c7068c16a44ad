// What the scenario tests share: a server running the built plug-in inside
// its own temporary server folder (with an emberline_mm.ini), a map with a
// far wall to aim at, players standing in lanes, and ways to find a player's
// beam and dot among the engine's entities as a server admin would: by class
// and sprite, and by where they are.
//
//   e2e::ScenarioServer s("cstrike");
//   s.MapLoads();
//   host::Player alice = s.JoinsWithLaser(1, {"Alice", "gign"});
//   s.server.RunFrame();
//   EXPECT_TRUE(alice.Sees(s.LaserOf(2).dot));
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "server.h"
#include "server_folder.h"
#include "vector_math.h"

namespace e2e {

// The weapons of the standard profile file.
constexpr int kLaserWeapon = 5;     // red beam to the muzzle point
constexpr int kAttachedWeapon = 7;  // green beam to the gun's attachment 1
constexpr int kPlainWeapon = 9;     // no profile: no laser
constexpr int kLaserWidth = 4;
// Weapon 5's muzzle relative to the eye, looking along +x: 10 to the right
// (-y), 4 down (flip flag 1), 14 forward (the built-in value).
constexpr float kMuzzleRight = 10.0f;
constexpr float kMuzzleDown = 4.0f;
constexpr float kMuzzleForward = 14.0f;

// Everything the scenarios aim at: a wall across the map at x 1000.
constexpr float kWallX = 1000.0f;
// The switch poll runs every 0.25 s of server time; this is sure to contain one.
constexpr float kPollInterval = 0.25f;
constexpr float kSurePoll = kPollInterval + 0.03f;

inline std::string SectionFor(const std::string& gameDir) {
    for (const char* standard : {"valve", "ag", "oz", "phineas", "gearbox", "jumbot"})
        if (gameDir == standard)
            return "standard(valve,gearbox,etc)";
    return gameDir;
}

// The profile file most scenarios run with, for the section the game
// directory reads.
inline std::string StandardIni(const std::string& gameDir) {
    return "[" + SectionFor(gameDir) +
           "]\n"
           "5_width=4\n"
           "5_rgb=255:0:0\n"
           "5_offset_right=10\n"
           "5_offset_up=4\n"
           "5_flipflag=1\n"
           "7_width=6\n"
           "7_rgb=0:255:0\n"
           "7_attachment=1\n";
}

// A map along +x: the far wall, and whatever the scenario adds.
inline host::MapLayout RangeMap(const std::string& name = "de_dust2") {
    host::MapLayout map(name);
    map.Wall({kWallX, -5000, -5000}, {kWallX + 10, 5000, 5000});
    return map;
}

// Where player i stands: lane i, 100 units apart along y.
inline Vector LaneOf(int index) { return Vector(0.0f, 100.0f * static_cast<float>(index), 0.0f); }

inline bool IsLive(const edict_t* e) { return e && !e->free && !(e->v.flags & FL_KILLME); }

// An entity as it was seen at one moment: still the same live entity later
// only if the engine has not freed or reused the slot.
struct Seen {
    edict_t* edict = nullptr;
    int serial = 0;
    explicit Seen(edict_t* e = nullptr) : edict(e), serial(e ? e->serialnumber : 0) {}
    bool still_live() const { return edict && edict->serialnumber == serial && IsLive(edict); }
};

// One player's laser entities as found on the server; null when none.
struct Laser {
    edict_t* beam = nullptr;
    edict_t* dot = nullptr;
};

inline ::testing::AssertionResult Near(const Vector& actual, const Vector& expected, float tolerance = 0.01f) {
    Vector d = actual - expected;
    if (std::fabs(d.x) <= tolerance && std::fabs(d.y) <= tolerance && std::fabs(d.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// A server for one game directory with the built plug-in loaded, inside a
// fresh server folder that holds the profile file (the working directory
// while the scenario runs; the previous one is restored afterwards).
class ScenarioServer {
public:
    // The engine reports engineGameDir as the game directory when it is
    // given (a full path, say); the folder is named gameDir either way.
    explicit ScenarioServer(const std::string& gameDir, const std::string& ini = std::string(),
                            host::ServerOptions options = host::ServerOptions(),
                            const std::string& engineGameDir = std::string())
        : folder(gameDir), server(options.GameDir(engineGameDir.empty() ? gameDir : engineGameDir)) {
        EXPECT_TRUE(folder.ok());
        EXPECT_TRUE(folder.Write("addons/emberline/emberline_mm.ini", ini.empty() ? StandardIni(gameDir) : ini));
        loaded = server.LoadPlugin();
        EXPECT_TRUE(loaded) << server.load_error();
    }

    host::ServerFolder folder;  // first: it is the working directory before the plug-in loads
    host::Server server;
    bool loaded = false;

    // "map <name> loads" with the far wall.
    void MapLoads(const host::MapLayout& map = RangeMap()) { server.LoadMap(map); }

    // A player joins in his lane, looks along +x and takes the laser weapon.
    host::Player JoinsWithLaser(int index, const host::PlayerOptions& options = host::PlayerOptions(),
                                int weapon = kLaserWeapon) {
        host::Player p = server.Join(index, options);
        return Ready(p, weapon);
    }
    host::Player BotJoinsWithLaser(int index, const host::PlayerOptions& options = host::PlayerOptions(),
                                   host::BotRoute route = host::BotRoute::kCreateFakeClientHook) {
        host::Player p = server.JoinAsBot(index, options, route);
        return Ready(p, kLaserWeapon);
    }
    host::Player Ready(host::Player p, int weapon) {
        p.SetOrigin(LaneOf(p.index()));
        p.SetViewAngles(Vector(0.0f, 0.0f, 0.0f));
        p.SwitchesTo(weapon);
        return p;
    }

    // Weapon 5's muzzle and the point where its laser meets the far wall,
    // for a player in his lane looking along +x.
    Vector MuzzleOf(int index) {
        Vector eye = server.Player(index).Eye();
        return Vector(eye.x + kMuzzleForward, eye.y - kMuzzleRight, eye.z - kMuzzleDown);
    }
    Vector WallHitOf(int index) {
        Vector m = MuzzleOf(index);
        return Vector(kWallX, m.y, m.z);
    }

    // --- the plug-in's entities, as the engine holds them ---
    std::vector<edict_t*> Beams() {
        std::vector<edict_t*> out;
        for (edict_t* e : server.EntitiesOfClass("beam"))
            if (IsLive(e))
                out.push_back(e);
        return out;
    }
    // Dots are func_walls carrying the dot sprite (the map's windows are
    // func_walls too, with brush models).
    std::vector<edict_t*> Dots() {
        std::vector<edict_t*> out;
        for (edict_t* e : server.EntitiesOfClass("func_wall"))
            if (IsLive(e) && std::string(server.SafeString(e->v.model)) == "sprites/dot.spr")
                out.push_back(e);
        return out;
    }
    int EffectCount() { return static_cast<int>(Beams().size() + Dots().size()); }

    // The player a beam belongs to: the entity it ends on, or the player
    // whose eye is nearest its end point (the muzzle, a few units away).
    int BeamOwner(const edict_t* beam) {
        if (beam->v.aiment)
            return server.IndexOf(beam->v.aiment);
        return NearestEye(beam->v.angles, 48.0f);
    }
    // The player whose line of sight passes the dot closest (within the
    // muzzle's offset), with the dot in front of him.
    int DotOwner(const edict_t* dot) {
        int best = 0;
        float bestDistance = 32.0f;
        for (int i = 1; i <= server.globals().maxClients; ++i) {
            if (!server.IsConnected(i))
                continue;
            host::Player p = server.Player(i);
            Vector forward;
            host::AngleVectors(p.vars().v_angle, forward, nullptr, nullptr);
            Vector d = dot->v.origin - p.Eye();
            float along = d.x * forward.x + d.y * forward.y + d.z * forward.z;
            if (along <= 0.0f)
                continue;
            float off = (d - forward * along).Length();
            if (off < bestDistance) {
                bestDistance = off;
                best = i;
            }
        }
        return best;
    }
    Laser LaserOf(int index) {
        Laser laser;
        for (edict_t* b : Beams())
            if (BeamOwner(b) == index) {
                EXPECT_EQ(laser.beam, nullptr) << "player " << index << " has two beams";
                laser.beam = b;
            }
        for (edict_t* d : Dots())
            if (DotOwner(d) == index) {
                EXPECT_EQ(laser.dot, nullptr) << "player " << index << " has two dots";
                laser.dot = d;
            }
        return laser;
    }
    bool ShowsLaser(int index) {
        Laser l = LaserOf(index);
        return l.beam && l.dot;
    }

    // Every live beam and dot belongs to a connected player who is alive.
    ::testing::AssertionResult NoOrphanEffects() {
        for (edict_t* b : Beams()) {
            int owner = BeamOwner(b);
            if (!LivingPlayer(owner))
                return ::testing::AssertionFailure() << "beam " << server.IndexOf(b) << " has no living owner ("
                                                     << owner << ")";
        }
        for (edict_t* d : Dots()) {
            int owner = DotOwner(d);
            if (!LivingPlayer(owner))
                return ::testing::AssertionFailure() << "dot " << server.IndexOf(d) << " has no living owner ("
                                                     << owner << ")";
        }
        return ::testing::AssertionSuccess();
    }

    // What viewer v was sent of an entity in the last frame; null when it
    // was not offered.
    const host::PackedEntity* PackedFor(int viewer, const edict_t* e) { return server.PackedEntityFor(viewer, e); }

    // Replies of the plug-in (TextMsg lines tagged with its name) this
    // player received.
    std::vector<std::string> RepliesTo(int index) {
        std::vector<std::string> out;
        for (const host::UserMessage& m : server.Player(index).Received("TextMsg"))
            if (m.String(0).rfind("[Emberline] ", 0) == 0)
                out.push_back(m.String(0));
        return out;
    }

private:
    bool LivingPlayer(int index) {
        if (index < 1 || !server.IsConnected(index))
            return false;
        const entvars_t& v = server.Player(index).vars();
        return v.health > 0.0f && v.deadflag == DEAD_NO;
    }
    int NearestEye(const Vector& point, float within) {
        int best = 0;
        float bestDistance = within;
        for (int i = 1; i <= server.globals().maxClients; ++i) {
            if (!server.IsConnected(i))
                continue;
            float d = (server.Player(i).Eye() - point).Length();
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return best;
    }
};

}  // namespace e2e
