#include "laser_census.h"

#include <cmath>
#include <cstring>
#include <set>
#include <tuple>

#include "client_widths.h"
#include "sprite_files.h"
#include "vector_math.h"

namespace sim {

namespace {

// Larger than any distance of two entity indices, for ranking.
constexpr int kMaxEdictGap = 1 << 16;

float Distance(const Vector& a, const Vector& b) {
    return (a - b).Length();
}

bool InServer(host::Server& server, int index) {
    return server.IsConnected(index) && server.engine().client(index).inServer;
}

Vector EyeOf(const edict_t* e) {
    return e->v.origin + e->v.view_ofs;
}

int NearestEye(host::Server& server, const Vector& point) {
    int best = 0;
    float bestDistance = kMuzzleReach;
    for (int i = 1; i <= server.engine().maxClients(); ++i) {
        if (!InServer(server, i))
            continue;
        float d = Distance(EyeOf(server.Entity(i)), point);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// The player whose line of sight passes closest to the point, in front of
// the eye.
int NearestSightLine(host::Server& server, const Vector& point) {
    int best = 0;
    float bestDistance = kMuzzleReach;
    for (int i = 1; i <= server.engine().maxClients(); ++i) {
        if (!InServer(server, i))
            continue;
        const edict_t* e = server.Entity(i);
        Vector forward;
        host::AngleVectors(e->v.v_angle, forward, nullptr, nullptr);
        const Vector d = point - EyeOf(e);
        const float along = d.x * forward.x + d.y * forward.y + d.z * forward.z;
        if (along < 0.0f)
            continue;
        const float off = (d - forward * along).Length();
        if (off < bestDistance) {
            bestDistance = off;
            best = i;
        }
    }
    return best;
}

// The far end a client draws the beam to: its end point, or for a beam on
// an entity's attachment that entity's eye (the attachment itself is a
// point of the model, which the server does not know).
Vector BeamEnd(host::Server& server, const entvars_t& v, int aiment) {
    if (aiment > 0) {
        const edict_t* target = server.Entity(aiment);
        if (target)
            return EyeOf(target);
    }
    return v.angles;
}

int AimentIndex(host::Server& server, const entvars_t& v) {
    if (!v.aiment)
        return 0;
    int index = server.IndexOf(v.aiment);
    return index >= 1 && index <= server.engine().maxClients() ? index : 0;
}

// The owner of the beam that starts where the dot lies. Two lasers can end
// on one point (two players on one line of sight); then the beam of the
// dot's colour wins, then one whose owner has no dot yet, then the one made
// just before the dot (a player's beam is created right before his dot).
int OwnerOfBeamAt(const std::vector<LaserEntity>& found, const LaserEntity& dot, std::set<int>& dotOwners) {
    const LaserEntity* best = nullptr;
    std::tuple<bool, bool, int> bestRank;
    for (const LaserEntity& beam : found) {
        if (beam.laser.kind != LaserKind::kBeam || !beam.laser.owner ||
            Distance(beam.laser.start, dot.laser.start) >= 0.5f)
            continue;
        const bool sameColour = beam.laser.red == dot.laser.red && beam.laser.green == dot.laser.green &&
                                beam.laser.blue == dot.laser.blue;
        const bool free = dotOwners.count(beam.laser.owner) == 0;
        const int before = beam.index < dot.index ? beam.index - dot.index : -kMaxEdictGap - beam.index;
        const std::tuple<bool, bool, int> rank(sameColour, free, before);
        if (!best || rank > bestRank) {
            best = &beam;
            bestRank = rank;
        }
    }
    if (!best)
        return 0;
    dotOwners.insert(best->laser.owner);
    return best->laser.owner;
}

}  // namespace

ViewerCounts& ViewerCounts::operator+=(const ViewerCounts& o) {
    sent += o.sent;
    team += o.team;
    toggle += o.toggle;
    ownOff += o.ownOff;
    reaimed += o.reaimed;
    thin += o.thin;
    gameHidden += o.gameHidden;
    return *this;
}

std::vector<LaserEntity> OwnerTracker::Scan(host::Server& server) {
    std::vector<LaserEntity> found;
    host::EdictTable& edicts = server.engine().edicts();
    for (int i = server.engine().maxClients() + 1; i < edicts.count(); ++i) {
        if (!edicts.InUse(i))
            continue;
        edict_t* e = edicts.At(i);
        if (e->v.flags & FL_KILLME)
            continue;
        const char* className = server.SafeString(e->v.classname);
        LaserEntity entity;
        if (std::strcmp(className, "beam") == 0) {
            entity.laser.kind = LaserKind::kBeam;
        } else if (std::strcmp(className, "func_wall") == 0 &&
                   std::strcmp(server.SafeString(e->v.model), kDotSprite) == 0) {
            // A map's own func_wall carries a brush model "*n".
            entity.laser.kind = LaserKind::kDot;
        } else {
            continue;
        }
        entity.edict = e;
        entity.index = i;
        entity.serial = e->serialnumber;
        Laser& l = entity.laser;
        l.start = e->v.origin;
        l.end = l.kind == LaserKind::kBeam ? BeamEnd(server, e->v, AimentIndex(server, e->v)) : e->v.origin;
        l.red = static_cast<int>(e->v.rendercolor.x);
        l.green = static_cast<int>(e->v.rendercolor.y);
        l.blue = static_cast<int>(e->v.rendercolor.z);
        l.scale = e->v.scale;
        found.push_back(entity);
    }

    // Beams first: their owners then tell the dots'.
    std::set<int> dotOwners;
    for (int pass = 0; pass < 2; ++pass) {
        for (LaserEntity& entity : found) {
            const bool beam = entity.laser.kind == LaserKind::kBeam;
            if (beam != (pass == 0))
                continue;
            auto key = std::make_pair(entity.index, entity.serial);
            auto it = known_.find(key);
            if (it != known_.end()) {
                entity.laser.owner = it->second;
                continue;
            }
            int owner = 0;
            if (beam) {
                owner = AimentIndex(server, entity.edict->v);
                if (!owner)
                    owner = NearestEye(server, entity.edict->v.angles);
            } else {
                owner = OwnerOfBeamAt(found, entity, dotOwners);
                if (!owner)
                    owner = NearestSightLine(server, entity.laser.start);
            }
            entity.laser.owner = owner;
            if (owner)
                known_[key] = owner;
        }
        // Known dots' owners too, so that a new dot is not given to a
        // player who has one.
        if (pass == 0)
            for (const LaserEntity& entity : found)
                if (entity.laser.kind == LaserKind::kDot) {
                    auto it = known_.find(std::make_pair(entity.index, entity.serial));
                    if (it != known_.end())
                        dotOwners.insert(it->second);
                }
    }
    return found;
}

ViewerCounts CountForViewer(host::Server& server, int viewer, const std::vector<LaserEntity>& lasers,
                            bool toggledOff, std::vector<Laser>* received) {
    ViewerCounts counts;
    int heldOwn = 0, heldOther = 0;
    // A copy elsewhere than its entity is a re-aim only while the own-dot
    // fix is on (as the switch stands; the plug-in reads it within a quarter
    // second); otherwise it is a move too small to see, sent where the
    // viewer last received the laser.
    const bool reaims = server.cvars().GetFloat("emberline_fix_own_position") >= 1.0f;
    for (const LaserEntity& entity : lasers) {
        const host::PackedEntity* packed = server.PackedEntityFor(viewer, entity.edict);
        if (!packed || packed->serial != entity.serial)
            continue;  // created after this viewer's packing (a bot's late think)
        if (!packed->gameResult) {
            ++counts.gameHidden;
            continue;
        }
        const bool own = entity.laser.owner == viewer;
        if (!packed->sent()) {
            ++(own ? heldOwn : heldOther);
            continue;
        }
        ++counts.sent;
        Laser copy = entity.laser;
        const entity_state_t& s = packed->state;
        copy.start = s.origin;
        copy.end = copy.kind == LaserKind::kBeam ? (s.aiment > 0 ? entity.laser.end : Vector(s.angles)) : copy.start;
        copy.red = s.rendercolor.r;
        copy.green = s.rendercolor.g;
        copy.blue = s.rendercolor.b;
        copy.reaimed = Distance(Vector(s.origin), entity.edict->v.origin) > 0.01f;
        if (copy.kind == LaserKind::kBeam) {
            // What this client draws: the scale as its update carries it.
            copy.scale = s.scale;
            if (BeamOnClient(s.scale).thin())
                ++counts.thin;
        }
        if (own && reaims && copy.reaimed)
            ++counts.reaimed;
        if (received)
            received->push_back(copy);
    }
    if (toggledOff && counts.sent == 0) {
        counts.toggle = heldOwn + heldOther;
    } else {
        counts.team = heldOther;
        counts.ownOff = heldOwn;
    }
    return counts;
}

}  // namespace sim
