#include "standard_server.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>

namespace bench {

namespace {

constexpr int kBrushEntities = 40;
constexpr int kPointEntities = 120;
constexpr float kLaneWidth = 64.0f;

float LaneY(int index) { return kLaneWidth * (static_cast<float>(index) - 16.5f); }

bool ReadFile(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    *text = all.str();
    return true;
}

host::MapLayout StandardMap(const char* name) {
    host::MapLayout map(name);
    map.Wall({kWallX, -5000, -5000}, {kWallX + 16, 5000, 5000});
    // Brush entities behind the players: solid, off every laser's line.
    for (int i = 0; i < kBrushEntities; ++i) {
        const float y = -2000.0f + 100.0f * static_cast<float>(i);
        map.Brush("func_wall", {-600, y, -50}, {-580, y + 60, 50}, kRenderNormal, 255.0f);
    }
    for (int i = 0; i < kPointEntities; ++i) {
        char origin[64];
        std::snprintf(origin, sizeof(origin), "%d %d 0", -800 - 10 * (i % 10), -1800 + 30 * i);
        map.Entity({{"classname", "item_scenery"}, {"origin", origin}, {"model", "models/p_knife.mdl"}});
    }
    return map;
}

}  // namespace

// The M4A1 of the sample INI's [cstrike] section: a red beam 4 wide. The
// counter-terrorists' models and the terrorists'; "gign" and "guerilla"
// share a first letter, so the rule has to look at the second.
const StandardMod kCounterStrike = {
    "cstrike", "de_bench", 22, "M4A1", "model sides",
    {{"gign", "sas", "urban", "gsg9"}, {"terror", "leet", "arctic", "guerilla"}}};

// The M1 Garand of the sample INI's [dod] section: a red beam 4 wide.
const StandardMod kDayOfDefeat = {
    "dod", "dod_bench", 5, "M1 Garand", "team numbers",
    {{"us-inf", "us-inf", "us-inf", "us-inf"}, {"axis-inf", "axis-inf", "axis-inf", "axis-inf"}}};

const StandardMod* const kStandardMods[2] = {&kCounterStrike, &kDayOfDefeat};

const StandardMod* FindStandardMod(const std::string& gameDir) {
    for (const StandardMod* mod : kStandardMods)
        if (gameDir == mod->gameDir)
            return mod;
    return nullptr;
}

StandardServer::StandardServer(const StandardMod& mod, std::string plugin)
    : mod_(mod), plugin_(std::move(plugin)), folder_(mod.gameDir), server_(host::ServerOptions().GameDir(mod.gameDir)) {}

bool StandardServer::Start(std::string* error) {
    std::string ini;
    if (!folder_.ok() || !ReadFile(std::string(EMBERLINE_SOURCE_DIR) + "/dist/emberline_mm.ini", &ini) ||
        !folder_.Write("addons/emberline/emberline_mm.ini", ini)) {
        *error = "no server folder with the sample INI";
        return false;
    }
    server_.hooks().set_recording(false);
    if (!server_.LoadPlugin(plugin_)) {
        *error = "plug-in not loaded: " + server_.load_error();
        return false;
    }
    server_.LoadMap(StandardMap(mod_.map));
    // The game gives point entities no model of their own; these show one.
    const int model = server_.engine().ModelIndex("models/p_knife.mdl");
    for (edict_t* e : server_.EntitiesOfClass("item_scenery")) {
        e->v.modelindex = model;
        scenery_ = server_.IndexOf(e);
    }
    for (int i = 1; i <= kPlayers; ++i) {
        const int side = (i - 1) % 2;
        const char* model = mod_.models[side][((i - 1) / 2) % 4];
        host::Player p = server_.Join(i, {"Player" + std::to_string(i), model, 1 + side});
        p.SetOrigin({0.0f, LaneY(i), 0.0f});
        p.AimAt({kWallX, LaneY(i), 0.0f});
        p.SwitchesTo(mod_.laserWeapon);
    }
    server_.RunFrames(2);
    if (!FindLasers(error))
        return false;
    const size_t packed = server_.PackedFor(1).size();
    if (packed != static_cast<size_t>(kPackedPerViewer)) {
        *error = "packed " + std::to_string(packed) + " entities for a viewer, not " + std::to_string(kPackedPerViewer);
        return false;
    }
    return true;
}

// A beam ends on its player's muzzle, a dot sits where its player's lane
// meets the wall: each belongs to the player nearest to it.
bool StandardServer::FindLasers(std::string* error) {
    auto nearestPlayer = [&](const Vector& point) {
        int best = 0;
        float bestDistance = 0.0f;
        for (int i = 1; i <= kPlayers; ++i) {
            const Vector eye = host::Player(server_, i).Eye();
            const float distance = std::fabs(point.y - eye.y) + (point.x < kWallX - 1.0f ? std::fabs(point.x - eye.x) : 0.0f);
            if (best == 0 || distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        return best;
    };
    for (edict_t* e : server_.EntitiesOfClass("beam"))
        beams_[nearestPlayer(e->v.angles)] = e;
    for (edict_t* e : server_.EntitiesOfClass("func_wall"))
        if (e->v.rendermode == kRenderGlow)
            dots_[nearestPlayer(e->v.origin)] = e;
    for (int i = 1; i <= kPlayers; ++i) {
        if (!beams_[i] || !dots_[i]) {
            *error = "player " + std::to_string(i) + " shows no beam or no dot";
            return false;
        }
    }
    return true;
}

}  // namespace bench
