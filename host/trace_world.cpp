/*
 * Answers point and line queries against axis-aligned boxes. Trace gives a set override the first
 * say, then the fixed stuck answer, and only then tests the world brushes and the solid entities,
 * keeping the nearest entry. SegmentEntersBox does the arithmetic for one box, and both it and
 * PointContents count a point on a face as outside. The brushes stay until Clear is called, while
 * entity boxes are read afresh from the edict table on each trace.
 */
#include "trace_world.h"

#include <cstring>

#include "host_consts.h"

namespace host {

namespace {

bool StrictlyInside(const Vector& p, const Box& box) {
    return p.x > box.mins.x && p.x < box.maxs.x && p.y > box.mins.y && p.y < box.maxs.y && p.z > box.mins.z &&
           p.z < box.maxs.z;
}

// Bounds are relative to the origin, so a moved entity is hit where it now stands. Angles play no
// part.
Box EntityBox(const edict_t* e) {
    return {e->v.origin + e->v.mins, e->v.origin + e->v.maxs};
}

}  // namespace

// For x going from 0 to 100 and a box from 40 to 60, the slab gives 0.4 and 0.6, so the fraction
// is 0.4. On a false return *fraction is left unset, while both inside flags are always written.
bool SegmentEntersBox(const Vector& start, const Vector& end, const Box& box, float* fraction, bool* inside,
                      bool* endInside) {
    const float s[3] = {start.x, start.y, start.z};
    const float d[3] = {end.x - start.x, end.y - start.y, end.z - start.z};
    const float lo[3] = {box.mins.x, box.mins.y, box.mins.z};
    const float hi[3] = {box.maxs.x, box.maxs.y, box.maxs.z};
    *inside = StrictlyInside(start, box);
    *endInside = StrictlyInside(end, box);
    if (*inside) {
        *fraction = 0.0f;
        return true;
    }
    float enter = -1.0f, leave = 2.0f;
    for (int axis = 0; axis < 3; ++axis) {
        if (d[axis] == 0.0f) {
            // Parallel to these faces: sliding along one is no hit.
            if (s[axis] <= lo[axis] || s[axis] >= hi[axis])
                return false;
            continue;
        }
        float t1 = (lo[axis] - s[axis]) / d[axis];
        float t2 = (hi[axis] - s[axis]) / d[axis];
        // Moving towards lower values meets the high face first: from 100 to 0 against 40 to 60
        // gives 0.6 and 0.4, swapped so that t1 is the entry.
        if (t1 > t2) {
            float t = t1;
            t1 = t2;
            t2 = t;
        }
        // The segment is inside the box only while it is inside all three slabs, so the latest
        // entry and the earliest exit count.
        if (t1 > enter)
            enter = t1;
        if (t2 < leave)
            leave = t2;
    }
    // Touching an edge, leaving from a face or arriving exactly at the end
    // point is no hit: the segment must enter within its own length and
    // spend some length inside.
    if (!(enter < leave) || enter < 0.0f || enter >= 1.0f || leave <= 0.0f)
        return false;
    *fraction = enter;
    return true;
}

int TraceWorld::PointContents(const float* point) const {
    Vector p(point);
    for (const Box& b : brushes_)
        if (StrictlyInside(p, b))
            return CONTENTS_SOLID;
    return CONTENTS_EMPTY;
}

TraceResult TraceWorld::Trace(const EdictTable& edicts, const TraceQuery& q) const {
    TraceResult tr;
    std::memset(static_cast<void*>(&tr), 0, sizeof(tr));
    if (override_ && override_(q, &tr))
        return tr;
    edict_t* world = const_cast<EdictTable&>(edicts).At(0);
    if (stuckOn_) {
        tr.flFraction = 0.0f;
        tr.vecEndPos = q.start;
        tr.pHit = stuckOn_;
        return tr;
    }

    float best = 1.0f;
    const edict_t* hit = nullptr;
    bool startSolid = false, allSolid = false;
    // Only a strictly nearer box replaces the current hit, so on a tie the earlier one stays:
    // world brushes before entities, lower edicts before higher. The solid flags belong to the box
    // that won.
    auto consider = [&](const Box& box, const edict_t* owner) {
        float f;
        bool in, endIn;
        if (!SegmentEntersBox(q.start, q.end, box, &f, &in, &endIn))
            return;
        if (!hit || f < best) {
            best = f;
            hit = owner;
            startSolid = in;
            allSolid = in && endIn;
        }
    };
    for (const Box& b : brushes_)
        consider(b, world);

    // The flags share one int, so the low byte is masked out: 0x101 still means ignore_monsters
    // with ignore_glass added.
    const bool monstersIgnored = (q.noMonsters & 0xFF) == ignore_monsters;
    const bool glassIgnored = ignoreGlass_ && (q.noMonsters & ignore_glass);
    for (int i = 1; i < edicts.count(); ++i) {
        if (!edicts.InUse(i))
            continue;
        const edict_t* e = edicts.At(i);
        int solid = e->v.solid;
        if (solid != SOLID_BSP && solid != kSolidBbox && solid != kSolidSlideBox)
            continue;
        if (monstersIgnored && solid != SOLID_BSP)
            continue;
        // Without the test for a null skip, every entity that has no owner would match it and be
        // passed through.
        if (q.skip && (e == q.skip || e->v.owner == q.skip || q.skip->v.owner == e))
            continue;
        if (glassIgnored && e->v.rendermode != kRenderNormal && !(e->v.flags & FL_WORLDBRUSH))
            continue;
        consider(EntityBox(e), e);
    }

    tr.flFraction = best;
    tr.fStartSolid = startSolid ? 1 : 0;
    tr.fAllSolid = allSolid ? 1 : 0;
    tr.fInOpen = hit ? 0 : 1;
    if (hit) {
        Vector dir = q.end - q.start;
        tr.vecEndPos = q.start + dir * best;
        // With nullHit_ set only the pointer is withheld; the fraction and end position still
        // describe the real hit.
        tr.pHit = nullHit_ ? nullptr : const_cast<edict_t*>(hit);
    } else {
        tr.vecEndPos = q.end;
        tr.pHit = world;
    }
    return tr;
}

}  // namespace host
