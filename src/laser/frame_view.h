// What every decision of one server frame's packing shares, found once per
// frame: each player's side under the running mod's team rule, and the slot
// of the client whose update is being built. A frame is told by the server
// time: the game changes a team or a model before the packing, so a change
// always shows at a later server time. (A paused server's time stands still;
// a change made during a pause shows when play resumes.)
#pragma once

#include <cstdint>

#include "laser/mod_rules.h"
#include "laser/player_slot.h"
#include "platform/platform.h"
#include "sdk/sdk.h"

struct FrameView {
    bool valid = false;  // false: nothing read yet on this map
    float time = 0.0f;   // the server time the sides were read at
    int32_t sides[kSlotCount] = {};
    // The last client asked about (the engine packs one client's entities in
    // a row), its slot, and whom the mod's rule makes its teammates: slot k's
    // lasers are a teammate's when teammates[k] is set. Without a mod handler
    // everybody is.
    // (Null is GetPlayerSlot's slot 0, as for any entity that is no player.)
    const edict_t* host = nullptr;
    PlayerSlot* viewer = &g_Players[0];
    // The viewer's side this frame, read once per client for every laser
    // packed for him.
    int32_t viewerSide = kNoSide;
    // Where the viewer's eye is this frame (the world's origin for slot 0):
    // the point lasers are judged from.
    Vector eye;
    bool teammates[kSlotCount] = {};

    int32_t SideOf(const PlayerSlot& slot) const { return sides[&slot - g_Players]; }

    // GetPlayerSlot of `client` and its teammates, found once per client and
    // frame.
    PlayerSlot* Viewer(const edict_t* client) {
        if (client != host)
            LookUpViewer(client);
        return viewer;
    }
    void LookUpViewer(const edict_t* client);

    // IsAlive of a slot: its world test is the frame's, the rest is read now.
    bool IsAlive(const PlayerSlot& slot) const {
        return slot.active && SideOf(slot) != kNoSide && slot.IsAliveEntity();
    }
    // The same of the viewer, whose side was read with his slot.
    bool ViewerIsAlive() const { return viewer->active && viewerSide != kNoSide && viewer->IsAliveEntity(); }
};

extern EMB_INTERNAL FrameView g_FrameView;

// Reads the sides of every slot for the current server time.
void RefreshFrameView();
// Drops what was read (map start, a new mod handler).
void ForgetFrameView();

// The frame's data, read anew when the server time has moved on.
inline FrameView& ThisFrame() {
    if (__builtin_expect(!g_FrameView.valid || g_FrameView.time != gpGlobals->time, 0))
        RefreshFrameView();
    return g_FrameView;
}
