/*
 * Reads every slot's side once per server time, then derives the viewer's eye, side and teammates
 * when Viewer meets a different client.
 */
#include "laser/frame_view.h"

#include "laser/mod_rules.h"

FrameView g_FrameView;

void RefreshFrameView() {
    FrameView& frame = g_FrameView;
    frame.valid = true;
    frame.time = gpGlobals->time;
    // Makes Viewer look up even the same client again, since eye and teammates date from an
    // earlier frame.
    frame.host = nullptr;
    frame.viewer = &g_Players[0];
    CBaseMODHandler* handler = g_ModHandler;
    for (int i = 0; i < kSlotCount; ++i) {
        const PlayerSlot& slot = g_Players[i];
        // kNoSide alone makes IsAlive false for this slot.
        if (!IsUsableSlot(&slot))
            frame.sides[i] = kNoSide;
        else
            frame.sides[i] = handler != nullptr ? handler->SideOf(slot) : 0;
    }
    frame.viewerSide = frame.SideOf(*frame.viewer);
}

void FrameView::LookUpViewer(const edict_t* client) {
    host = client;
    viewer = GetPlayerSlot(client);
    eye = viewer->edict != nullptr ? Vector(viewer->edict->v.origin + viewer->edict->v.view_ofs) : Vector();
    // The viewer is asked first: alliances may work one way.
    CBaseMODHandler* handler = g_ModHandler;
    viewerSide = SideOf(*viewer);
    for (int i = 0; i < kSlotCount; ++i)
        teammates[i] = handler == nullptr || handler->SameSide(viewerSide, sides[i]);
}

void ForgetFrameView() {
    // Clears valid, so the next ThisFrame refreshes even at an equal server time.
    g_FrameView = FrameView();
}
