// The viewer filter against a plain model of its rules (visibility_model.h),
// call by call: random server lives of every mod run through the simulated
// server with the plug-in linked in, and every AddToFullPack post-hook call
// of every frame (every viewer, every packed entity) must report the model's
// result code, return the model's answer and leave the packed state exactly
// as the model does. Players come and go, die, change teams and models, type
// hidebeam; the admin flips the switches, sets the move threshold and changes
// maps; laser entities are taken away behind the plug-in's back and their
// edicts reused. Under a move threshold the plug-in may send a laser where
// the viewer last received it (visibility_model::ReceivedLasers): the model
// says when, and every position sent must lie within the threshold of the
// exact one, seen from the viewer's eye.
//
// Teams and models change only between frames, and every frame advances the
// server time: a player's side may be worked out once per frame. Map changes
// start the clock again, so a new map replays the old map's frame times.
//
// A mismatch names the seed and the step. EMBERLINE_DIFF_SEED=<seed> (with a
// --gtest_filter for the mod) replays it; EMBERLINE_DIFF_STEPS=<n> runs
// longer lives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "config/settings.h"
#include "config/weapon_profiles.h"
#include "pack_observer.h"
#include "player_inputs.h"
#include "plugin_globals.h"
#include "server.h"
#include "visibility_model.h"

namespace {

using visibility_model::Decision;
using visibility_model::Path;
using visibility_model::ReceivedLasers;
using visibility_model::Rules;
using visibility_model::Sides;

constexpr int kDefaultSteps = 4000;
constexpr float kFrameTime = 0.05f;  // a switch poll every five frames
constexpr int kLaserWeapons[] = {1, 2, 3, 4, 5, 6};
constexpr int kPlainWeapons[] = {0, 7, 8, 31, -1, 40};
constexpr int kTeams[] = {1, 1, 2, 2, 3, 4, 0, 5, -1};
const char* const kSwitches[] = {
    "emberline_on",          "emberline_beam",         "emberline_dot",
    "emberline_enemysees",   "emberline_allowsetoff",  "emberline_show_own_beam",
    "emberline_show_own_dot", "emberline_fix_own_position", "emberline_move_threshold",
};
constexpr const char* kThreshold = "emberline_move_threshold";
// Thresholds in degrees: none, a pixel, coarse ones, and what counts as none
// or as 90.
const char* const kThresholds[] = {"0", "0.05", "0.05", "0.5", "3", "-1", "100"};
// Small turns and steps, around what a pixel is at the map's distances.
constexpr float kSmallTurns[] = {0.001f, 0.01f, 0.03f, 0.05f, 0.08f, 0.3f, 1.0f, 4.0f};
constexpr float kSmallSteps[] = {0.01f, 0.05f, 0.2f, 1.0f, 5.0f};
// Alliance key values as a map writes them, and the mask each means.
const std::pair<const char*, int32_t> kMaskValues[] = {
    {"0", 0}, {"1", 1}, {"2", 2}, {"4", 4}, {"5", 5}, {"8", 8}, {"15", 15}, {"-1", -1}, {"abc", 0}, {"6 teams", 6},
    {"+4", 4},
};
const char* const kAllianceKeys[][4] = {
    {"team1_allies", "team2_allies", "team3_allies", "team4_allies"},
    {"TEAM1_ALLIES", "TEAM2_ALLIES", "TEAM3_ALLIES", "TEAM4_ALLIES"},
    {"Team1_Allies", "Team2_allies", "team3_Allies", "TEAM4_allies"},
};

struct Mod {
    const char* gameDir;
    Sides sides;  // on every map (Opposing Force: on maps that are not capture-the-flag)
    uint32_t seed;
    bool reach = false;  // the admin sets emberline_maxdistance too
    bool HasEnemies() const { return sides != Sides::kEveryone || std::strcmp(gameDir, "gearbox") == 0; }
    std::string Name() const { return std::string(gameDir) + (reach ? "_reach" : ""); }
};

void PrintTo(const Mod& mod, std::ostream* out) {
    *out << mod.Name();
}

uint32_t EnvNumber(const char* name, uint32_t fallback) {
    const char* text = getenv(name);
    return text != nullptr && *text != '\0' ? static_cast<uint32_t>(strtoul(text, nullptr, 10)) : fallback;
}

const char* ResultName(META_RES r) {
    static const char* const kNames[] = {"MRES_UNSET", "MRES_IGNORED", "MRES_HANDLED", "MRES_OVERRIDE",
                                         "MRES_SUPERCEDE"};
    return r >= 0 && r < 5 ? kNames[r] : "?";
}

std::string Str(const Vector& v) {
    std::ostringstream out;
    out.precision(9);
    out << "(" << v.x << " " << v.y << " " << v.z << ")";
    return out.str();
}

// Which fields of two packed states differ, for the mismatch report.
std::string StateDifference(const entity_state_t& got, const entity_state_t& want) {
    std::ostringstream out;
    if (got.eflags != want.eflags)
        out << " eflags " << int(got.eflags) << " instead of " << int(want.eflags) << ";";
    if (std::memcmp(&got.origin, &want.origin, sizeof(Vector)) != 0)
        out << " origin " << Str(got.origin) << " instead of " << Str(want.origin) << ";";
    if (std::memcmp(&got.angles, &want.angles, sizeof(Vector)) != 0)
        out << " angles " << Str(got.angles) << " instead of " << Str(want.angles) << ";";
    if (std::memcmp(&got.mins, &want.mins, sizeof(Vector)) != 0)
        out << " mins " << Str(got.mins) << " instead of " << Str(want.mins) << ";";
    if (std::memcmp(&got.maxs, &want.maxs, sizeof(Vector)) != 0)
        out << " maxs " << Str(got.maxs) << " instead of " << Str(want.maxs) << ";";
    // Anything else: byte offsets into the record.
    const size_t fields[][2] = {{offsetof(entity_state_t, eflags), 1},
                                {offsetof(entity_state_t, origin), sizeof(Vector)},
                                {offsetof(entity_state_t, angles), sizeof(Vector)},
                                {offsetof(entity_state_t, mins), sizeof(Vector)},
                                {offsetof(entity_state_t, maxs), sizeof(Vector)}};
    const unsigned char* a = reinterpret_cast<const unsigned char*>(&got);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&want);
    for (size_t i = 0; i < sizeof(entity_state_t); ++i) {
        bool named = false;
        for (const auto& f : fields)
            named = named || (i >= f[0] && i < f[0] + f[1]);
        if (!named && a[i] != b[i])
            out << " byte " << i << " is " << int(a[i]) << " instead of " << int(b[i]) << ";";
    }
    return out.str();
}

// The edict a handler points at, whether or not it still holds it.
edict_t* HeldEdict(const CBaseEffectEntityHandler& handler) {
    edict_t* e = handler.entity;
    return e;
}

bool InUse(const CBaseEffectEntityHandler& handler) {
    const edict_t* e = HeldEdict(handler);
    return e != nullptr && !e->free;
}

// One server's life with the observed plug-in; the observer compares every
// call with the model and keeps the first mismatch.
class Life : public PackObserver {
public:
    Life(const Mod& mod, uint32_t seed) : mod_(mod), seed_(seed), random_(seed) {}

    void Start() {
        server_ = std::make_unique<host::Server>(host::ServerOptions().GameDir(mod_.gameDir).FrameTime(kFrameTime));
        server_->hooks().set_recording(false);
        // The harshest reuse: an edict freed now is handed out again now.
        server_->engine().edicts().set_reuse_delay(0.0f);
        loaded_ = server_->LoadPlugin(ObservedLinkedPlugin(this));
        if (!loaded_)
            return;
        ChangeMap();
        for (int i = 0; i < 4; ++i)
            JoinHuman();
        JoinBot();
    }

    void End() {
        if (server_ && server_->metamod().attached())
            server_->UnloadPlugin(PT_ANYTIME, PNL_CMD_FORCED);
        server_.reset();
    }

    bool loaded() const { return loaded_; }
    host::Server& server() { return *server_; }
    const std::string& mismatch() const { return mismatch_; }

    // Events, then frames.
    void Step(int step) {
        step_ = step;
        events_.clear();
        if (step == shortMapEnds_)
            ChangeMap();
        for (int n = 1 + Pick(3); n > 0; --n)
            Event();
        const int frames = Pick(12) == 0 ? 2 + Pick(12) : 1;
        for (int i = 0; i < frames && mismatch_.empty(); ++i)
            server_->RunFrame();
    }

    // Every rule that this mod can reach was reached, and laser edicts were
    // packed again after they were reused.
    ::testing::AssertionResult ReachedEveryRule() const {
        std::ostringstream missing;
        for (int p = 0; p < static_cast<int>(Path::kCount); ++p) {
            const bool reachable = (Path(p) != Path::kEnemyHidden || mod_.HasEnemies()) &&
                                   (Path(p) != Path::kBeyondReach || mod_.reach);
            if (reachable && paths_[p] == 0)
                missing << " '" << visibility_model::PathName(Path(p)) << "'";
        }
        if (reusedPacked_ == 0)
            missing << " 'a reused laser edict'";
        if (heldMoves_ == 0)
            missing << " 'a move held back'";
        if (visibleMoves_ == 0)
            missing << " 'a visible move sent'";
        if (keptEighths_ == 0)
            missing << " 'a coordinate sent as the viewer has it'";
        if (missing.str().empty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "seed " << seed_ << ": never reached" << missing.str() << Summary();
    }

    std::string Summary() const {
        std::ostringstream out;
        out << " (" << calls_ << " calls:";
        for (int p = 0; p < static_cast<int>(Path::kCount); ++p)
            out << " " << visibility_model::PathName(Path(p)) << " " << paths_[p] << ",";
        out << " reused edicts " << reusedPacked_ << ", moves held " << heldMoves_ << ", visible moves sent "
            << visibleMoves_ << ", coordinates sent as the viewer has them " << keptEighths_ << ")";
        return out.str();
    }

    int Observe(Hook hook, entity_state_t* state, int e, edict_t* ent, edict_t* host, int hostflags, int player,
                unsigned char* pSet) override {
        meta_globals_t& meta = server_->metamod().globals();
        const int gameResult = meta.orig_ret != nullptr ? *static_cast<const int*>(meta.orig_ret) : 0;
        entity_state_t before;
        std::memcpy(static_cast<void*>(&before), state, sizeof(before));
        const int result = hook(state, e, ent, host, hostflags, player, pSet);
        const META_RES reported = meta.mres;

        const visibility_model::Packing packing{&before, e, ent, host, player, gameResult};
        const Decision exact = visibility_model::Decide(server_->engine().table(), server_->globals(), rules_, packing);
        const int viewer = server_->IndexOf(host);
        const Vector eye = host->v.origin + host->v.view_ofs;
        const float now = server_->globals().time;
        const ReceivedLasers::Expected expected =
            received_.Expect(exact, packing, viewer, eye, g_Settings.moveThreshold, now);
        const Decision& want = expected.decision;
        ++calls_;
        ++paths_[static_cast<int>(want.path)];
        if (freedSerial_[e] == ent->serialnumber)
            ++reusedPacked_;
        const bool asWanted = std::memcmp(state, &want.state, sizeof(*state)) == 0 ||
                              (expected.eitherWay && std::memcmp(state, &expected.held, sizeof(*state)) == 0);
        if (reported == want.mres && (result == want.result || want.atTheReach) && asWanted) {
            received_.Received(packing, viewer, exact, result, *state, now);
            if (result != 0 && reported == MRES_OVERRIDE)
                CountMove(exact, expected, *state, eye, e, ent, host, gameResult, player);
            return result;
        }
        if (mismatch_.empty())
            mismatch_ = Report(want, reported, result, *state, e, ent, host, gameResult, player);
        return result;
    }

private:
    // A laser sent to a viewer: held back or moved, and in either case seen
    // within the threshold of where it is.
    void CountMove(const Decision& exact, const ReceivedLasers::Expected& expected, const entity_state_t& sent,
                   const Vector& eye, int e, const edict_t* ent, const edict_t* host, int gameResult, int player) {
        const bool held =
            expected.holds || (expected.eitherWay && std::memcmp(&sent, &expected.decision.state, sizeof(sent)) != 0);
        if (held)
            ++heldMoves_;
        else if (expected.hadRecord && std::memcmp(&expected.held, &exact.state, sizeof(sent)) != 0)
            ++visibleMoves_;
        if (!held && std::memcmp(&sent, &exact.state, sizeof(sent)) != 0)
            ++keptEighths_;
        // A move sent whole arrives as it is; one held back is judged as sent.
        const double error =
            held ? ReceivedLasers::SeenError(sent, exact.state, exact.ownerIsDot, eye) : 0.0;
        const double allowed = std::max(0.0f, std::min(g_Settings.moveThreshold, 90.0f));
        if (error <= allowed * (1.0 + 1e-4) + 1e-6 || !mismatch_.empty())
            return;
        std::ostringstream out;
        out << "the viewer sees the laser " << error << " degrees from where it is (threshold " << allowed << ")";
        mismatch_ = Report(exact, MRES_OVERRIDE, 1, sent, e, ent, host, gameResult, player) + "\n  " + out.str();
    }

    int Pick(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }
    template <typename T, size_t N>
    const T& PickOf(const T (&table)[N]) { return table[Pick(static_cast<int>(N))]; }
    float Coord(float range) { return static_cast<float>(Pick(2001) - 1000) * range / 1000.0f; }

    void Note(const std::string& what) { events_ += (events_.empty() ? "" : "; ") + what; }

    std::string Report(const Decision& want, META_RES reported, int result, const entity_state_t& got, int e,
                       const edict_t* ent, const edict_t* host, int gameResult, int player) {
        std::ostringstream out;
        const char* className = server_->SafeString(ent->v.classname);
        out << "seed " << seed_ << ", step " << step_ << " (" << events_ << "), server time " << server_->globals().time
            << " on map diff_" << maps_
            << (mapStep_ < 0 ? std::string(" (the first)") : " (since step " + std::to_string(mapStep_) + ")") << ": viewer " << Who(server_->IndexOf(host))
            << ", entity " << e << " (" << className << ")\n  the rules: '" << visibility_model::PathName(want.path)
            << "'";
        if (want.owner != nullptr)
            out << ", owner " << Who(static_cast<int>(want.owner - g_Players)) << (want.ownerIsDot ? ", its dot" : ", its beam");
        static const char* const kSides[] = {"everyone", "Counter-Strike models", "capture-the-flag models",
                                             "teams and alliances", "teams"};
        const LaserSettings& z = g_Settings;
        out << "\n  sides: " << kSides[static_cast<int>(rules_.sides)] << ", alliance masks " << rules_.allies[0]
            << " " << rules_.allies[1] << " " << rules_.allies[2] << " " << rules_.allies[3] << "; switches: on "
            << z.lasersOn << " enemysees " << z.enemySees << " allowsetoff " << z.allowSetOff << " show_own_beam "
            << z.showOwnBeam << " show_own_dot " << z.showOwnDot << " fix_own_position " << z.fixOwnPosition
            << " maxdistance " << z.maxDistance << "; game's own result " << gameResult << ", player " << player;
        out << "\n  result code: plug-in " << ResultName(reported) << ", rules " << ResultName(want.mres)
            << "\n  sent: plug-in " << result << ", rules " << want.result
            << "\n  packed state:" << StateDifference(got, want.state);
        return out.str();
    }

    // A player as the rules see him.
    std::string Who(int index) {
        std::ostringstream out;
        out << index;
        if (index < 1 || index > kMaxClients || !server_->IsConnected(index))
            return out.str() + " (not connected)";
        host::Player p = server_->Player(index);
        out << " (team " << p.vars().team << ", model '" << host::InfoValueForKey(p.client().info.data(), "model", false) << "'"
            << (g_Players[index].active ? "" : ", slot inactive")
            << (g_Players[index].showLasers ? "" : ", hid lasers by chat") << ")";
        return out.str();
    }

    // --- players ---

    int PickIndex() {
        static const int kFar[] = {9, 16, 31, 32};
        return Pick(10) == 0 ? PickOf(kFar) : 1 + Pick(8);
    }

    int ConnectedPlayer() {
        std::vector<int> connected;
        for (int i = 1; i <= kMaxClients; ++i)
            if (server_->IsConnected(i))
                connected.push_back(i);
        return connected.empty() ? 0 : connected[Pick(static_cast<int>(connected.size()))];
    }

    host::PlayerOptions Options(int index) {
        host::PlayerOptions o;
        o.name = "P" + std::to_string(index);
        o.model = PickOf(testdata::kPlayerModels);
        o.team = PickOf(kTeams);
        return o;
    }

    void JoinHuman() {
        const int index = PickIndex();
        const host::PlayerOptions o = Options(index);
        server_->Join(index, o);
        received_.ForgetViewer(index);
        Note("player " + std::to_string(index) + " joins (" + o.model + ", team " + std::to_string(o.team) + ")");
        Place(index);
        Arm(index);
    }

    // The game tells a player the weapon in hand as he spawns.
    void Arm(int index) {
        if (server_->IsConnected(index) && Pick(5) != 0)
            server_->Player(index).SwitchesTo(PickOf(kLaserWeapons));
    }

    void JoinBot() {
        const int index = PickIndex();
        const host::PlayerOptions o = Options(index);
        static const std::pair<host::BotRoute, const char*> kRoutes[] = {
            {host::BotRoute::kCreateFakeClientHook, "pfnCreateFakeClient"},
            {host::BotRoute::kPostThinkOnly, "PlayerPostThink only"},
            {host::BotRoute::kAllHooks, "every hook"}};
        const auto& route = PickOf(kRoutes);
        server_->JoinAsBot(index, o, route.first);
        received_.ForgetViewer(index);
        Note("bot " + std::to_string(index) + " joins through " + route.second + " (" + o.model + ")");
        Place(index);
        Arm(index);
    }

    void Place(int index) {
        if (!server_->IsConnected(index))
            return;
        host::Player p = server_->Player(index);
        p.SetOrigin(Vector(Coord(700.0f), Coord(700.0f), Coord(150.0f)));
        const int other = ConnectedPlayer();
        if (other != 0 && other != index && Pick(3) == 0)
            p.AimAt(server_->Player(other).Eye());
        else
            p.SetViewAngles(Vector(Coord(60.0f), Coord(180.0f), 0.0f));
    }

    void PlayerEvent() {
        const int index = ConnectedPlayer();
        if (index == 0)
            return JoinHuman();
        host::Player p = server_->Player(index);
        const std::string who = "player " + std::to_string(index);
        switch (Pick(13)) {
        case 0:
        case 1:
            Place(index);
            Note(who + " moves");
            break;
        case 2:
        case 3: {
            const bool laser = Pick(3) != 0;
            const int weapon = laser ? PickOf(kLaserWeapons) : PickOf(kPlainWeapons);
            p.SwitchesTo(weapon);
            Note(who + " switches to weapon " + std::to_string(weapon));
            break;
        }
        case 4:
            if (p.vars().deadflag == DEAD_NO) {
                p.Dies();
                Note(who + " dies");
            } else {
                p.Respawns();
                Note(who + " respawns");
            }
            break;
        case 5: {
            const int team = PickOf(kTeams);
            p.SetTeam(team);
            Note(who + " changes to team " + std::to_string(team));
            break;
        }
        case 6: {
            const char* model = PickOf(testdata::kPlayerModels);
            p.SetModel(model);
            Note(who + " changes to model '" + model + "'");
            break;
        }
        case 7:
            if (p.vars().flags & FL_NOTARGET)
                p.RemoveFlags(FL_NOTARGET);
            else
                p.AddFlags(FL_NOTARGET);
            Note(who + " toggles FL_NOTARGET");
            break;
        case 8:
        case 10: {
            const float turn = PickOf(kSmallTurns) * (Pick(2) == 0 ? 1.0f : -1.0f);
            p.SetViewAngles(p.vars().v_angle + (Pick(2) == 0 ? Vector(0.0f, turn, 0.0f) : Vector(turn, 0.0f, 0.0f)));
            Note(who + " turns by " + std::to_string(turn));
            break;
        }
        case 11: {
            const float step = PickOf(kSmallSteps);
            p.SetOrigin(p.vars().origin + Vector(Pick(2) == 0 ? step : 0.0f, Pick(2) == 0 ? step : -step, 0.0f));
            Note(who + " steps by " + std::to_string(step));
            break;
        }
        case 9: {
            const char* line = PickOf(testdata::kChatLines);
            if (Pick(2) == 0)
                p.Says(line);
            else
                p.SaysTeam(line);
            Note(who + " says '" + line + "'");
            break;
        }
        default:
            server_->Leave(index);
            received_.ForgetViewer(index);
            Note(who + " leaves");
            break;
        }
    }

    // --- the admin ---

    void Switch() {
        const char* name = PickOf(kSwitches);
        if (std::strcmp(name, kThreshold) == 0) {
            const char* degrees = PickOf(kThresholds);
            server_->SetCvar(name, degrees);
            return Note(std::string(name) + " " + degrees);
        }
        // Mostly on: each rule needs several switches on at once.
        const bool on = Pick(3) != 0;
        static const char* const kOn[] = {"1", "1", "2", "0.5e1"};
        static const char* const kOff[] = {"0", "0", "-1", "0.9"};
        const char* value = on ? PickOf(kOn) : PickOf(kOff);
        server_->SetCvar(name, value);
        Note(std::string(name) + " " + value);
    }

    // A reach, or none, as an admin types it.
    void Reach() {
        static const char* const kReaches[] = {"0", "150", "400", "900", "-50", "1e9", "nan"};
        const char* value = PickOf(kReaches);
        server_->SetCvar("emberline_maxdistance", value);
        Note(std::string("emberline_maxdistance ") + value);
    }

    void ChangeMap() {
        host::MapLayout map("diff_" + std::to_string(++maps_));
        map.Wall({-1000, -1000, -400}, {1000, 1000, -390}).Wall({-1000, -1000, 390}, {1000, 1000, 400});
        map.Wall({-1000, -1000, -400}, {-990, 1000, 400}).Wall({990, -1000, -400}, {1000, 1000, 400});
        map.Wall({-1000, -1000, -400}, {1000, -990, 400}).Wall({-1000, 990, -400}, {1000, 1000, 400});
        for (int n = Pick(3); n > 0; --n) {
            const Vector c(Coord(800.0f), Coord(800.0f), 0.0f);
            map.Wall(c - Vector(20, 120, 300), c + Vector(20, 120, 300));
        }
        static const std::pair<int, float> kWindows[] = {
            {kRenderTransTexture, 100.0f}, {kRenderTransTexture, 255.0f}, {kRenderTransAdd, 0.0f}, {kRenderNormal, 255.0f}};
        for (int n = Pick(3); n > 0; --n) {
            const Vector c(Coord(800.0f), Coord(800.0f), 0.0f);
            const auto& w = PickOf(kWindows);
            map.Window(c - Vector(2, 200, 300), c + Vector(2, 200, 300), w.first, w.second);
        }
        Rules next = rules_;
        next.sides = mod_.sides;
        std::string what = "map " + map.name();
        if (std::strcmp(mod_.gameDir, "tfc") == 0)
            what += AllianceKeys(map, &next);
        if (std::strcmp(mod_.gameDir, "gearbox") == 0)
            what += CaptureTheFlagKey(map, &next);
        server_->LoadMap(map);
        received_.ForgetAll();
        rules_ = next;
        mapStep_ = step_;
        // The edicts of the old map are gone, with whatever the test made.
        sprites_.clear();
        for (int& serial : freedSerial_)
            serial = -1;
        SetProfiles();
        for (int i = 1; i <= kMaxClients; ++i)
            Arm(i);
        Note(what);
    }

    // An info_tfdetect entity with alliance masks, in the ways maps write
    // them; the masks of a map that sets none stay.
    std::string AllianceKeys(host::MapLayout& map, Rules* next) {
        const int variant = Pick(6);
        if (variant == 0)
            return ", no info_tfdetect";
        std::string what = ", info_tfdetect";
        host::KeyValues keys;
        // A key before the class name is passed before the entity is known.
        if (Pick(3) == 0)
            keys.emplace_back("team1_allies", "15");
        const bool recorded = variant != 1;
        keys.emplace_back("classname", recorded ? "info_tfdetect" : "INFO_TFDETECT");
        for (int n = Pick(5); n > 0; --n) {
            const int team = Pick(4);
            const auto& value = PickOf(kMaskValues);
            keys.emplace_back(kAllianceKeys[Pick(3)][team], value.first);
            if (recorded)
                next->allies[team] = value.second;
            what += " " + keys.back().first + "=" + value.first;
        }
        map.Entity(keys);
        // Only the first of a map counts.
        if (variant == 2)
            map.Entity({{"classname", "info_tfdetect"}, {"team1_allies", "-1"}, {"team2_allies", "-1"}});
        if (!recorded)
            what += " (upper-case class: not recorded)";
        return what;
    }

    std::string CaptureTheFlagKey(host::MapLayout& map, Rules* next) {
        switch (Pick(6)) {
        case 0:
            map.WorldKey("defaultctf", "1");
            next->sides = Sides::kCtfModels;
            return ", defaultctf 1";
        case 1:
            map.WorldKey("DefaultCTF", "1");
            next->sides = Sides::kCtfModels;
            return ", DefaultCTF 1";
        case 2:
            map.Entity({{"classname", "info_ctfdetect"}, {"defaultctf", "1"}});
            next->sides = Sides::kCtfModels;
            return ", defaultctf 1 on an entity";
        case 3:
            map.WorldKey("defaultctf", "0");
            return ", defaultctf 0";
        default:
            return ", no capture-the-flag key";
        }
    }

    // Laser weapons 1 to 6, beams of 3 and 6 ending on the gun's attachment;
    // none for the rest. Set over what the map start loaded.
    void SetProfiles() {
        for (WeaponProfile& p : g_WeaponProfiles)
            p = WeaponProfile{};
        for (int w : kLaserWeapons) {
            WeaponProfile& p = g_WeaponProfiles[w];
            p.enabled = true;
            p.red = 40 * w;
            p.green = 255 - 40 * w;
            p.width = 2 * w;
            p.offsetRight = w;
            p.offsetUp = w % 3;
            p.offsetForward = 10 + w;
            p.attachment = w % 3 == 0 ? w / 3 - 1 : -1;
        }
    }

    // --- the engine and the game behind the plug-in's back ---

    // A laser entity removed from outside the plug-in; its handler keeps the
    // pointer, and the edict may go to another entity at once.
    void TakeLaserAway() {
        std::vector<std::pair<int, const char*>> held;  // slot, "beam" or "dot"
        for (int i = 0; i < kSlotCount; ++i) {
            if (InUse(g_Players[i].beam))
                held.emplace_back(i, "beam");
            if (InUse(g_Players[i].dot))
                held.emplace_back(i, "dot");
        }
        if (held.empty())
            return;
        const auto& which = held[Pick(static_cast<int>(held.size()))];
        const PlayerSlot& slot = g_Players[which.first];
        edict_t* e = std::strcmp(which.second, "beam") == 0 ? HeldEdict(slot.beam) : HeldEdict(slot.dot);
        const int index = server_->IndexOf(e);
        std::string what = "slot " + std::to_string(which.first) + "'s " + which.second + " (edict " +
                           std::to_string(index) + ") ";
        if (Pick(3) == 0) {
            e->v.flags |= FL_KILLME;
            freedSerial_[index] = e->serialnumber + 1;
            Note(what + "flagged FL_KILLME from outside");
            return;
        }
        server_->engine().edicts().Free(e, server_->globals().time);
        freedSerial_[index] = e->serialnumber;
        what += "freed from outside";
        if (Pick(2) == 0) {
            SpawnSprite();
            what += ", and the game spawns an entity";
        }
        Note(what);
    }

    // The game makes an entity of its own (taking the lowest free edict), or
    // removes one it made.
    void SpawnSprite() {
        host::Engine& engine = server_->engine();
        edict_t* e = engine.edicts().Alloc(server_->globals().time);
        if (e == nullptr)
            return;
        e->v.classname = engine.Alloc("monster_test");
        e->v.model = engine.Alloc("models/player.mdl");
        e->v.modelindex = engine.ModelIndex("models/player.mdl");
        e->v.origin = Vector(Coord(700.0f), Coord(700.0f), 0.0f);
        e->v.animtime = Pick(2) == 0 ? 1.0f : 0.0f;
        sprites_.emplace_back(e, e->serialnumber);
    }

    void GameEvent() {
        host::GameLibrary& game = server_->game();
        switch (Pick(5)) {
        case 0:
            return TakeLaserAway();
        case 1:
            if (sprites_.size() < 6) {
                SpawnSprite();
                return Note("the game spawns an entity");
            }
            [[fallthrough]];
        case 2:
            if (!sprites_.empty()) {
                const auto s = sprites_[Pick(static_cast<int>(sprites_.size()))];
                if (s.first->serialnumber == s.second && !s.first->free)
                    server_->engine().edicts().Free(s.first, server_->globals().time);
                sprites_.erase(std::find(sprites_.begin(), sprites_.end(), s));
                Note("the game removes an entity");
            }
            return;
        case 3: {
            // The game stops sending an entity, to everyone or to one viewer,
            // or sends one again.
            if (!hidden_.empty() && Pick(2) == 0) {
                const auto h = hidden_[Pick(static_cast<int>(hidden_.size()))];
                game.ShowEntity(h.first, h.second);
                hidden_.erase(std::find(hidden_.begin(), hidden_.end(), h));
                return Note("the game shows edict " + std::to_string(h.first) + " again");
            }
            const int index = kMaxClients + 1 + Pick(40);
            const int viewer = Pick(2) == 0 ? 0 : ConnectedPlayer();
            game.HideEntity(index, viewer);
            hidden_.emplace_back(index, viewer);
            return Note("the game hides edict " + std::to_string(index) + " from viewer " + std::to_string(viewer));
        }
        default:
            slerpAll_ = !slerpAll_;
            game.set_slerp_all(slerpAll_);
            return Note(slerpAll_ ? "the game interpolates everything" : "the game interpolates what it moves");
        }
    }

    void Event() {
        const int roll = Pick(100);
        if (roll < 60)
            PlayerEvent();
        else if (roll < 68)
            JoinHuman();
        else if (roll < 73)
            JoinBot();
        else if (roll < 74) {
            const int index = PickIndex();
            server_->JoinAsProxy(index, Options(index));
            received_.ForgetViewer(index);
            Note("proxy " + std::to_string(index) + " joins");
        } else if (roll < 83) {
            // Lives without a reach draw exactly what they drew before there was one.
            if (mod_.reach && Pick(3) == 0)
                Reach();
            else
                Switch();
        }
        else if (roll < 98)
            GameEvent();
        else if (Pick(2) == 0) {
            ChangeMap();
            // Some maps last a few frames only: the next map then replays
            // all of this one's frame times.
            if (Pick(2) == 0)
                shortMapEnds_ = step_ + 1 + Pick(3);
        }
    }

    const Mod mod_;
    const uint32_t seed_;
    std::mt19937 random_;
    std::unique_ptr<host::Server> server_;
    bool loaded_ = false;
    Rules rules_;
    int maps_ = 0;
    int mapStep_ = 0;          // the step in which the running map started
    int shortMapEnds_ = -1;
    int step_ = -1;  // -1 while the life starts
    std::string events_;
    std::string mismatch_;
    bool slerpAll_ = false;
    std::vector<std::pair<edict_t*, int>> sprites_;  // with their serial numbers
    std::vector<std::pair<int, int>> hidden_;        // (edict, viewer or 0)
    // The serial number an edict has after the test took its laser away:
    // while it still has it, whatever is packed there reuses the edict.
    std::vector<int> freedSerial_ = std::vector<int>(host::kMaxEdicts, -1);
    long calls_ = 0;
    long paths_[static_cast<int>(Path::kCount)] = {};
    long reusedPacked_ = 0;
    ReceivedLasers received_;  // what each viewer holds of each laser
    long heldMoves_ = 0;
    long visibleMoves_ = 0;
    long keptEighths_ = 0;
};

class VisibilityDifferential : public ::testing::TestWithParam<Mod> {
protected:
    PluginGlobals saved = PluginGlobals::Save();

    void SetUp() override {
        // What a freshly loaded library starts with; other tests of this
        // program may have left their own map's detection behind.
        for (int32_t& mask : g_TeamAllies)
            mask = 0;
        g_TfDetectEntity = nullptr;
        g_CtfMode = false;
    }
    void TearDown() override { saved.Restore(); }
};

TEST_P(VisibilityDifferential, EveryPackedEntityGetsThePlainRulesAnswer) {
    const Mod& mod = GetParam();
    const uint32_t seed = EnvNumber("EMBERLINE_DIFF_SEED", mod.seed);
    const int steps = static_cast<int>(EnvNumber("EMBERLINE_DIFF_STEPS", kDefaultSteps));
    Life life(mod, seed);
    life.Start();
    ASSERT_TRUE(life.loaded()) << life.server().load_error();
    for (int step = 0; step < steps && life.mismatch().empty(); ++step)
        life.Step(step);
    EXPECT_TRUE(life.mismatch().empty())
        << life.mismatch() << "\n" << life.Summary() << "\nreplay: EMBERLINE_DIFF_SEED=" << seed
        << " unit_tests --gtest_filter='*VisibilityDifferential*/" << mod.Name() << "'";
    EXPECT_TRUE(life.server().engine().errors().empty()) << life.server().engine().errors().front();
    EXPECT_TRUE(life.server().unexpected_calls().empty()) << life.server().unexpected_calls().front().name;
    if (life.mismatch().empty()) {
        EXPECT_TRUE(life.ReachedEveryRule());
    }
    EXPECT_EQ(life.server().hooks().UnsetCount(), 0);
    EXPECT_TRUE(life.server().metamod().errors().empty()) << life.server().metamod().errors().front();
    life.End();
}

INSTANTIATE_TEST_SUITE_P(EveryMod, VisibilityDifferential,
                         ::testing::Values(Mod{"valve", Sides::kEveryone, 1u}, Mod{"cstrike", Sides::kCounterStrikeModels, 2u},
                                           Mod{"tfc", Sides::kTeamsAndAllies, 3u}, Mod{"dod", Sides::kTeams, 4u},
                                           Mod{"ns", Sides::kTeams, 5u}, Mod{"gearbox", Sides::kEveryone, 6u},
                                           Mod{"cstrike", Sides::kCounterStrikeModels, 7u, true},
                                           Mod{"valve", Sides::kEveryone, 8u, true}),
                         [](const ::testing::TestParamInfo<Mod>& info) { return info.param.Name(); });

}  // namespace
