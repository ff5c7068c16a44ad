// The geometry traces run against: world brushes (solid axis-aligned boxes
// of the world entity) and the boxes of entities (brush entities, which
// are SOLID_BSP, and players and monsters, SOLID_BBOX or SOLID_SLIDEBOX).
#pragma once

#include <functional>
#include <vector>

#include "edict_table.h"
#include "sdk/sdk.h"

namespace host {

struct Box {
    Vector mins;
    Vector maxs;
};

struct TraceQuery {
    Vector start;
    Vector end;
    int noMonsters = 0;
    const edict_t* skip = nullptr;
};

class TraceWorld {
public:
    void Clear() { brushes_.clear(); }
    void AddWorldBrush(const Box& box) { brushes_.push_back(box); }
    const std::vector<Box>& brushes() const { return brushes_; }

    // CONTENTS_SOLID strictly inside a world brush, CONTENTS_EMPTY elsewhere
    // (a point on a face is outside, as on the engine's planes).
    int PointContents(const float* point) const;

    // The first box the segment enters. A miss gives fraction 1, the end
    // point and the world as pHit, as the engine reports it. A start inside
    // a box gives fraction 0 and fStartSolid (fAllSolid when the end is
    // inside too). The skipped entity, entities it owns and its owner are
    // passed through; ignore_monsters (low byte 1) sees only SOLID_BSP.
    TraceResult Trace(const EdictTable& edicts, const TraceQuery& query) const;

    // Probes for the plug-in's handling of odd engine answers.
    // A hit reports fraction < 1 with a null pHit.
    void set_null_hit(bool on) { nullHit_ = on; }
    // Every trace reports fraction 0 at its start point on this entity (a
    // see-through brush, say), whatever is skipped: a trace never advances.
    void set_never_advances(edict_t* brush) { stuckOn_ = brush; }
    // With ignore_glass (0x100) in the flags, pass through entities whose
    // rendermode is not kRenderNormal, as the real engine does. Off by
    // default: then see-through brushes are hit like any other.
    void set_honour_ignore_glass(bool on) { ignoreGlass_ = on; }
    // Replaces the whole answer when the function returns true.
    void set_override(std::function<bool(const TraceQuery&, TraceResult*)> fn) { override_ = std::move(fn); }

private:
    std::vector<Box> brushes_;
    bool nullHit_ = false;
    bool ignoreGlass_ = false;
    edict_t* stuckOn_ = nullptr;
    std::function<bool(const TraceQuery&, TraceResult*)> override_;
};

// Where the segment enters the box, as a fraction of its length, by the
// slab method in single precision. Returns false when it does not enter.
// *inside is set when the start lies strictly inside the box.
bool SegmentEntersBox(const Vector& start, const Vector& end, const Box& box, float* fraction, bool* inside,
                      bool* endInside);

}  // namespace host
