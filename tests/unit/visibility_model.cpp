#include "visibility_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "config/settings.h"
#include "laser/laser_trace.h"
#include "vector_math.h"

namespace visibility_model {

namespace {

constexpr float kLaserLength = 8192.0f;

const char* const kPathNames[] = {
    "stands aside",   "viewer inactive", "game hides it",   "player",        "viewer not alive",
    "no laser",       "set off by chat", "enemy sees",      "enemy hidden",  "teammate",
    "beyond reach",   "own, switched off", "own, as packed", "own dot re-aimed", "own beam re-aimed",
};
static_assert(sizeof(kPathNames) / sizeof(kPathNames[0]) == static_cast<size_t>(Path::kCount), "a name per path");

bool Missing(const enginefuncs_t& engine, const edict_t* e) {
    // Offset 0 is the world, the first edict, which is never a player. Null is tested first so
    // that the engine is not asked about it.
    return e == nullptr || engine.pfnEntOffsetOfPEntity(e) == 0;
}

bool Usable(const enginefuncs_t& engine, const PlayerSlot& slot) {
    return slot.active && !Missing(engine, slot.edict);
}

const char* ModelOf(const enginefuncs_t& engine, const PlayerSlot& slot) {
    char* info = engine.pfnGetInfoKeyBuffer(slot.edict);
    if (info == nullptr)
        return "";
    const char* model = engine.pfnInfoKeyValue(info, "model");
    return model == nullptr ? "" : model;
}

// 0 is a model that tells no side.
int CounterStrikeSide(const char* m) {
    // Two letters are needed to tell the 'g' models apart: "gign" gives 1, "guerilla" gives 2.
    if (std::strlen(m) < 2)
        return 0;
    if (m[0] == 'g')
        return m[1] == 'u' ? 2 : 1;
    return (m[0] == 'a' || m[0] == 't' || m[0] == 'l') ? 2 : 1;
}

int CtfSide(const char* m) {
    if (m[0] == '\0')
        return 0;
    return (m[0] == 'c' || m[0] == 'o') ? 1 : 2;
}

bool SameSide(int a, int b) {
    // An unknown side matches either one, so a player whose model can't be read counts as a
    // teammate.
    return a == 0 || b == 0 || a == b;
}

bool Allied(const Rules& rules, int32_t first, int32_t second) {
    // Keeps both the array index and the shift in range. The mask is the first team's alone: with
    // allies[0] = 2, team 1 counts team 2 as an ally (2 >> 1 is 1), while the reverse question
    // reads allies[1].
    if (first < 1 || first > 4 || second < 1 || second > 4)
        return false;
    return ((static_cast<uint32_t>(rules.allies[first - 1]) >> (second - 1)) & 1u) != 0;
}

bool Teammates(const enginefuncs_t& engine, const Rules& rules, const PlayerSlot& viewer, const PlayerSlot& owner) {
    // Answered before the entities are looked at, so without sides even a slot with no usable
    // entity is a teammate; under the other rules it is not.
    if (rules.sides == Sides::kEveryone)
        return true;
    if (!Usable(engine, viewer) || !Usable(engine, owner))
        return false;
    const int32_t viewerTeam = viewer.edict->v.team;
    const int32_t ownerTeam = owner.edict->v.team;
    switch (rules.sides) {
    case Sides::kCounterStrikeModels:
        return SameSide(CounterStrikeSide(ModelOf(engine, viewer)), CounterStrikeSide(ModelOf(engine, owner)));
    case Sides::kCtfModels:
        return SameSide(CtfSide(ModelOf(engine, viewer)), CtfSide(ModelOf(engine, owner)));
    case Sides::kTeamsAndAllies:
        return viewerTeam == ownerTeam || Allied(rules, viewerTeam, ownerTeam);
    default:
        return viewerTeam == ownerTeam;
    }
}

const PlayerSlot& ViewerSlot(const enginefuncs_t& engine, const edict_t* host) {
    if (Missing(engine, host))
        return g_Players[0];
    const int index = engine.pfnIndexOfEdict(host);
    return index >= 1 && index <= kMaxClients ? g_Players[index] : g_Players[0];
}

bool Alive(const enginefuncs_t& engine, const PlayerSlot& slot) {
    if (!slot.active || Missing(engine, slot.edict))
        return false;
    const entvars_t& v = slot.edict->v;
    // Written as health > 0 so that a NaN health counts as not alive.
    return v.deadflag == DEAD_NO && v.health > 0.0f && (v.flags & FL_NOTARGET) == 0;
}

const PlayerSlot* Owner(const edict_t* ent, bool* isDot) {
    // The lowest slot wins, and its beam is tried before its dot. isDot is written only on a
    // match.
    for (const PlayerSlot& slot : g_Players) {
        if (ModelHolds(slot.beam, ent)) {
            *isDot = false;
            return &slot;
        }
        if (ModelHolds(slot.dot, ent)) {
            *isDot = true;
            return &slot;
        }
    }
    return nullptr;
}

void Reaim(const PlayerSlot& viewer, const edict_t* ent, bool isDot, entity_state_t* state) {
    const entvars_t& v = viewer.edict->v;
    Vector forward;
    host::AngleVectors(v.v_angle, forward, nullptr, nullptr);
    const Vector eye = v.origin + v.view_ofs;
    TraceResult trace{};
    TraceLaserLine(eye, eye + forward * kLaserLength, viewer.edict, &trace);
    const Vector h = trace.vecEndPos;
    state->origin = h;
    if (isDot)
        return;
    // The box spans the beam's far end, which travels in `angles`, and h.
    const float* far = ent->v.angles;
    float* mins = state->mins;
    float* maxs = state->maxs;
    for (int axis = 0; axis < 3; ++axis) {
        // The box is relative to the origin, which is now h. As h is one of the two ends, mins is
        // at most 0 and maxs at least 0 on each axis.
        mins[axis] = std::min(far[axis], h[axis]) - h[axis];
        maxs[axis] = std::max(far[axis], h[axis]) - h[axis];
    }
}

Decision Decided(Decision d, Path path, int result);

// How far the viewer's eye is from the nearest point of the owner's laser:
// the beam's segment from its start to its end point and the dot, each as
// far as the owner's handlers hold them. In double precision, the nearest
// point of the segment found by projecting onto it.
double DistanceToLaser(const PlayerSlot& viewer, const PlayerSlot& owner) {
    const entvars_t& v = viewer.edict->v;
    double eye[3];
    for (int axis = 0; axis < 3; ++axis)
        eye[axis] = static_cast<double>(v.origin[axis]) + static_cast<double>(v.view_ofs[axis]);
    auto distanceTo = [&eye](const double (&p)[3]) {
        double sum = 0.0;
        for (int axis = 0; axis < 3; ++axis)
            sum += (eye[axis] - p[axis]) * (eye[axis] - p[axis]);
        return std::sqrt(sum);
    };
    double nearest = std::numeric_limits<double>::infinity();
    if (ModelHolds(owner.beam, owner.beam.entity)) {
        double a[3], ab[3], along = 0.0, length2 = 0.0;
        for (int axis = 0; axis < 3; ++axis) {
            a[axis] = owner.beam.origin[axis];
            ab[axis] = static_cast<double>(owner.beam.endPoint[axis]) - a[axis];
            along += (eye[axis] - a[axis]) * ab[axis];
            length2 += ab[axis] * ab[axis];
        }
        const double t = length2 > 0.0 ? std::clamp(along / length2, 0.0, 1.0) : 0.0;
        double closest[3];
        for (int axis = 0; axis < 3; ++axis)
            closest[axis] = a[axis] + ab[axis] * t;
        nearest = std::min(nearest, distanceTo(closest));
    }
    if (ModelHolds(owner.dot, owner.dot.entity)) {
        const double dot[3] = {owner.dot.origin[0], owner.dot.origin[1], owner.dot.origin[2]};
        nearest = std::min(nearest, distanceTo(dot));
    }
    return nearest;
}

// Another player's laser that the sides let through is sent unless a reach
// is set and the viewer is farther than it from the laser; a viewer within
// a rounding of the reach may get either answer.
Decision Reached(Decision d, const PlayerSlot& viewer, Path path) {
    const double reach = g_Settings.maxDistance;
    if (!(reach > 0.0))
        return Decided(d, path, 1);
    const double distance = DistanceToLaser(viewer, *d.owner);
    d.atTheReach = std::fabs(distance - reach) <= 0.01;
    return distance > reach ? Decided(d, Path::kBeyondReach, 0) : Decided(d, path, 1);
}

Decision Decided(Decision d, Path path, int result) {
    d.path = path;
    d.result = result;
    return d;
}

}  // namespace

const char* PathName(Path path) {
    return path < Path::kCount ? kPathNames[static_cast<int>(path)] : "?";
}

// The handler took the edict with a serial number; once the edict has been
// freed (by anyone) and handed out again it carries another, and is not ours.
bool ModelHolds(const CBaseEffectEntityHandler& handler, const edict_t* ent) {
    const edict_t* held = handler.entity;
    return held != nullptr && held == ent && !ent->free && ent->serialnumber == handler.entitySerial;
}

Decision Decide(const enginefuncs_t& engine, const globalvars_t& globals, const Rules& rules, const Packing& p) {
    Decision d;
    std::memcpy(static_cast<void*>(&d.state), p.state, sizeof(d.state));
    if (globals.deathmatch == 0.0f || !g_Settings.lasersOn)
        return Decided(d, Path::kStandsAside, 1);
    const PlayerSlot& viewer = ViewerSlot(engine, p.host);
    if (!viewer.active)
        return Decided(d, Path::kViewerInactive, 0);
    if (p.gameResult == 0)
        return Decided(d, Path::kGameHides, 0);
    if (p.player != 0)
        return Decided(d, Path::kPlayer, 0);
    if (!Alive(engine, viewer))
        return Decided(d, Path::kViewerNotAlive, 0);
    d.owner = Owner(p.ent, &d.ownerIsDot);
    if (d.owner == nullptr)
        return Decided(d, Path::kNoLaser, 0);

    d.mres = MRES_OVERRIDE;
    d.state.eflags = static_cast<byte>(d.state.eflags & ~EFLAG_SLERP);
    if (g_Settings.allowSetOff && !viewer.showLasers)
        return Decided(d, Path::kSetOff, 0);
    if (d.owner != &viewer) {
        if (g_Settings.enemySees)
            return Reached(d, viewer, Path::kEnemySees);
        if (Teammates(engine, rules, viewer, *d.owner))
            return Reached(d, viewer, Path::kTeammate);
        return Decided(d, Path::kEnemyHidden, 0);
    }
    if (!(d.ownerIsDot ? g_Settings.showOwnDot : g_Settings.showOwnBeam))
        return Decided(d, Path::kOwnHidden, 0);
    if (!g_Settings.fixOwnPosition)
        return Decided(d, Path::kOwnAsPacked, 1);
    Reaim(viewer, p.ent, d.ownerIsDot, &d.state);
    return Decided(d, d.ownerIsDot ? Path::kOwnDotReaimed : Path::kOwnBeamReaimed, 1);
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// The threshold in force: 0 for none.
double InForce(float degrees) {
    if (!(degrees > 0.0f))
        return 0.0;
    return std::min(static_cast<double>(degrees), 90.0);
}

struct Point {
    double x, y, z;
};
Point Minus(const float* a, const float* b) {
    return {static_cast<double>(a[0]) - b[0], static_cast<double>(a[1]) - b[1], static_cast<double>(a[2]) - b[2]};
}
double Length(const Point& p) {
    return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
}

// How a judged point's move compares with the threshold θ, 1 being the
// threshold itself (below 1: unseen): the larger of the angle between the
// two lines of sight from the eye, as sines, and the move along the new
// line of sight against sin θ times the new distance.
double MoveOverLimit(const float* received, const float* now, const Vector& eye, double degrees) {
    const Point a = Minus(received, eye);
    const Point b = Minus(now, eye);
    const Point d = Minus(now, received);
    const double lengthA = Length(a);
    const double lengthB = Length(b);
    if (lengthA == 0.0 || lengthB == 0.0)
        return 2.0;  // at the eye: no direction to judge, sent as it is
    const double sine = std::sin(degrees * kPi / 180.0);
    const Point cross{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    const double angle = Length(cross) / (lengthA * lengthB) / sine;
    const double along = std::fabs(b.x * d.x + b.y * d.y + b.z * d.z) / lengthB / (sine * lengthB);
    return std::max(angle, along);
}

// The whole number of eighths of a unit a point's coordinate reaches the
// client as; false outside any world, where nothing is assumed of it.
bool Eighths(float coordinate, double* eighths) {
    if (!(std::fabs(coordinate) < 65536.0f))
        return false;
    *eighths = std::trunc(static_cast<double>(coordinate) * 8.0);
    return true;
}

// A coordinate that reaches the client as the same eighth it has is sent
// as he received it.
void KeepSameEighths(const float* received, float* now) {
    for (int i = 0; i < 3; ++i) {
        double had = 0.0, is = 0.0;
        if (Eighths(received[i], &had) && Eighths(now[i], &is) && had == is)
            now[i] = received[i];
    }
}

double AngleSeen(const float* a, const float* b, const Vector& eye) {
    const Point u = Minus(a, eye);
    const Point v = Minus(b, eye);
    const Point cross{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    return std::atan2(Length(cross), u.x * v.x + u.y * v.y + u.z * v.z) * 180.0 / kPi;
}

}  // namespace

ReceivedLasers::Expected ReceivedLasers::Expect(const Decision& exact, const Packing& p, int viewer,
                                                 const Vector& eye, float degrees, float now) {
    Expected out;
    out.decision = exact;
    const double inForce = InForce(degrees);
    if (inForce != degrees_) {
        received_.clear();
        degrees_ = inForce;
    }
    if (inForce == 0.0 || exact.mres != MRES_OVERRIDE || exact.result == 0)
        return out;
    const auto it = received_.find(Key(viewer, p.ent, p.ent->serialnumber));
    if (it == received_.end() || !(now >= it->second.time && now - it->second.time <= kLifetime))
        return out;
    out.hadRecord = true;

    const entity_state_t& had = it->second.state;
    const bool isDot = exact.ownerIsDot;
    double worst = MoveOverLimit(had.origin, exact.state.origin, eye, inForce);
    if (!isDot)
        worst = std::max(worst, MoveOverLimit(had.angles, exact.state.angles, eye, inForce));

    entity_state_t held = exact.state;
    held.origin = had.origin;
    if (!isDot) {
        held.angles = had.angles;
        held.mins = had.mins;
        held.maxs = had.maxs;
    }
    // Sent whole, as it will arrive.
    KeepSameEighths(had.origin, out.decision.state.origin);
    if (!isDot)
        KeepSameEighths(had.angles, out.decision.state.angles);
    // The plug-in compares in single precision.
    constexpr double kRounding = 1e-5;
    if (worst < 1.0 - kRounding) {
        out.decision.state = held;
        out.holds = true;
    } else if (worst <= 1.0 + kRounding) {
        out.eitherWay = true;
        out.held = held;
    }
    return out;
}

void ReceivedLasers::Received(const Packing& p, int viewer, const Decision& exact, int result,
                              const entity_state_t& sent, float now) {
    const Key key(viewer, p.ent, p.ent->serialnumber);
    if (degrees_ == 0.0 || exact.mres != MRES_OVERRIDE || result == 0) {
        received_.erase(key);
        return;
    }
    received_[key] = Reception{sent, now};
}

void ReceivedLasers::ForgetViewer(int viewer) {
    for (auto it = received_.begin(); it != received_.end();)
        it = std::get<0>(it->first) == viewer ? received_.erase(it) : std::next(it);
}

double ReceivedLasers::SeenError(const entity_state_t& sent, const entity_state_t& exact, bool isDot,
                                 const Vector& eye) {
    double worst = AngleSeen(sent.origin, exact.origin, eye);
    if (!isDot)
        worst = std::max(worst, AngleSeen(sent.angles, exact.angles, eye));
    return worst;
}

}  // namespace visibility_model
