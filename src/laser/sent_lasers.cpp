#include "laser/sent_lasers.h"

// Zero-initialised: nothing has been sent when the library is loaded.
SentLaser g_SentLasers[kSlotCount][kLaserKinds];

void ForgetSentLasers() {
    for (int32_t viewer = 0; viewer < kSlotCount; ++viewer)
        ForgetSentLasersOf(viewer);
}

void ForgetSentLasersOf(int32_t viewer) {
    if (viewer < 0 || viewer >= kSlotCount)
        return;
    for (SentLaser& record : g_SentLasers[viewer])
        record = SentLaser();
}
