#include "laser/start_frame.h"

#include "config/settings.h"
#include "config/switch_poll.h"
#include "laser/player_slot.h"
#include "laser/sent_lasers.h"
#include "platform/hooks.h"
#include "platform/platform.h"

float g_NextPollTime = 0.0f;
bool g_FrameHasLasers = false;

namespace {

// The per-frame update never removes an effect because of a switch, so the
// poll does: whatever the switches forbid, and whatever an inactive slot
// still holds.
void RemoveForbiddenEffects() {
    const bool beamsGo = !g_Settings.lasersOn || !g_Settings.beamOn;
    const bool dotsGo = !g_Settings.lasersOn || !g_Settings.dotOn;

    for (PlayerSlot& slot : g_Players) {
        if (beamsGo)
            slot.beam.Destroy();
        if (dotsGo)
            slot.dot.Destroy();
    }
    if (beamsGo && dotsGo) {
        // Not advancing the poll time keeps polling every frame while
        // everything is off, so switching back on takes effect at once.
        return;
    }

    for (PlayerSlot& slot : g_Players) {
        if (slot.active)
            continue;
        if (!beamsGo)
            slot.beam.Destroy();
        if (!dotsGo)
            slot.dot.Destroy();
    }
    g_NextPollTime = gpGlobals->time + kSwitchPollInterval;
}

}  // namespace

void PollOnFirstFrame() {
    // Just below the map's start time.
    g_NextPollTime = gpGlobals->time - 0.01f;
}

void StartFrame() {
    if (!IsMultiplayer()) {
        g_FrameHasLasers = false;
        SetMetaResult(MRES_IGNORED);
        return;
    }
    if (gpGlobals->time > g_NextPollTime) {
        // Records kept under another threshold (or none kept while it was 0)
        // say nothing about what the clients hold now.
        const float limit = g_Settings.moveLimit;
        PollSwitches();
        if (g_Settings.moveLimit != limit)
            ForgetSentLasers();
        RemoveForbiddenEffects();
    }
    g_FrameHasLasers = g_Settings.lasersOn;
    SetMetaResult(MRES_HANDLED);
}
