#include "laser/mod_rules.h"

#include "laser/frame_view.h"

CBaseMODHandler* g_ModHandler = nullptr;

CBaseMODHandler* InstallModHandler(CBaseMODHandler* handler) {
    CBaseMODHandler* previous = g_ModHandler;
    g_ModHandler = handler;
    // Sides read by the old handler's rule mean nothing to the new one.
    ForgetFrameView();
    return previous;
}
