#include "laser/laser_reach.h"

#include <limits>

namespace {

float Dot(const Vector& a, const Vector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The squared distance from `p` to the nearest point of the segment from
// `a` to `b` (a point when they are equal).
float SquaredDistanceToSegment(const Vector& p, const Vector& a, const Vector& b) {
    const Vector ab = b - a;
    const Vector ap = p - a;
    const float along = Dot(ap, ab);
    if (along <= 0.0f)
        return Dot(ap, ap);
    const float length2 = Dot(ab, ab);
    if (along >= length2) {
        const Vector bp = p - b;
        return Dot(bp, bp);
    }
    const Vector off = ap - ab * (along / length2);
    return Dot(off, off);
}

}  // namespace

// Measured from the eye, not the feet: a player sees from there, and what a
// client may be sent is chosen from there too (his visibility set is taken
// at his origin plus view offset).
bool IsBeyondReach(const Vector& eye, const PlayerSlot& owner, float reach) {
    float nearest = std::numeric_limits<float>::infinity();
    if (owner.beam.HasEntity())
        nearest = SquaredDistanceToSegment(eye, owner.beam.origin, owner.beam.endPoint);
    if (owner.dot.HasEntity()) {
        const Vector d = eye - owner.dot.origin;
        const float toDot = Dot(d, d);
        if (toDot < nearest)
            nearest = toDot;
    }
    return nearest > reach * reach;
}
