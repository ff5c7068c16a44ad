/*
 * Turns time-stamped walk and aim keys into an origin and view angles for one moment. Both lookups
 * find the keys around the time, work out how much of the span has passed and blend the two ends.
 * The eye position comes from the caller, since look-at keys become angles only through
 * AnglesToward. Nothing is kept between calls, so times may be asked in any order, but keys must
 * be sorted by time.
 */
#include "aim_path.h"

#include <cmath>

namespace sim {

namespace {

constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

Vector AnglesOf(const AimKey& key, const Vector& eye) {
    return key.lookAt ? AnglesToward(eye, key.point) : Vector(key.pitch, key.yaw, 0.0f);
}

float Lerp(float a, float b, double f) {
    return static_cast<float>(a + (b - a) * f);
}

// The yaw difference folded into [-180, 180), so a turn from 350 to 10
// degrees goes through 0 and not back through 180.
float YawStep(float from, float to) {
    // fmod keeps the sign of the difference, so both corrections are needed: 350 to 10 gives -340,
    // then 20; 10 to 350 gives 340, then -20.
    double d = std::fmod(static_cast<double>(to) - from, 360.0);
    if (d >= 180.0)
        d -= 360.0;
    if (d < -180.0)
        d += 360.0;
    return static_cast<float>(d);
}

}  // namespace

Vector AnglesToward(const Vector& eye, const Vector& point) {
    const Vector d = point - eye;
    const double flat = std::sqrt(static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y);
    if (flat == 0.0 && d.z == 0.0)
        return Vector(0.0f, 0.0f, 0.0f);
    const float yaw = static_cast<float>(std::atan2(d.y, d.x) * kRadToDeg);
    // z is negated because positive pitch looks down: a point 100 ahead and 100 up gives -45.
    const float pitch = static_cast<float>(std::atan2(-d.z, flat) * kRadToDeg);
    return Vector(pitch, yaw, 0.0f);
}

Vector OriginAt(const PlayerDef& player, double time) {
    double fromTime = 0.0;
    Vector from = player.origin;
    for (const WalkKey& key : player.walk) {
        if (time < key.time) {
            const double span = key.time - fromTime;
            // A time before 0, or two keys at one time, gives 0 and so holds the starting point.
            const double f = span > 0.0 && time > fromTime ? (time - fromTime) / span : 0.0;
            return Vector(Lerp(from.x, key.origin.x, f), Lerp(from.y, key.origin.y, f),
                          Lerp(from.z, key.origin.z, f));
        }
        fromTime = key.time;
        from = key.origin;
    }
    return from;
}

Vector ViewAnglesAt(const std::vector<AimKey>& keys, double time, const Vector& eye) {
    if (keys.empty())
        return Vector(0.0f, 0.0f, 0.0f);
    if (time <= keys.front().time)
        return AnglesOf(keys.front(), eye);
    if (time >= keys.back().time)
        return AnglesOf(keys.back(), eye);
    size_t next = 1;
    // The early returns above guarantee a later key exists, so next stays in range; among keys
    // with equal times the last becomes a.
    while (next < keys.size() && keys[next].time <= time)
        ++next;
    const AimKey& a = keys[next - 1];
    const AimKey& b = keys[next];
    const double span = b.time - a.time;
    const double f = span > 0.0 ? (time - a.time) / span : 1.0;
    if (a.lookAt && b.lookAt) {
        const Vector p(Lerp(a.point.x, b.point.x, f), Lerp(a.point.y, b.point.y, f), Lerp(a.point.z, b.point.z, f));
        return AnglesToward(eye, p);
    }
    const Vector from = AnglesOf(a, eye);
    const Vector to = AnglesOf(b, eye);
    return Vector(Lerp(from.x, to.x, f), static_cast<float>(from.y + YawStep(from.y, to.y) * f), 0.0f);
}

}  // namespace sim
