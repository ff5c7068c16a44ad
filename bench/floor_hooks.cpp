// The floor library itself: built with the plug-in's own flags, loaded by
// path. Each hook writes MRES_IGNORED, as every hook must before it returns.
#include "sdk/sdk.h"

namespace {

meta_globals_t* g_Meta = nullptr;

}  // namespace

EMB_DLLEXPORT void FloorAttach(meta_globals_t* globals) {
    g_Meta = globals;
}

EMB_DLLEXPORT int FloorAddToFullPack_Post(entity_state_t*, int, edict_t*, edict_t*, int, int, unsigned char*) {
    g_Meta->mres = MRES_IGNORED;
    return 0;
}

EMB_DLLEXPORT void FloorMessageBegin(int, int, const float*, edict_t*) {
    g_Meta->mres = MRES_IGNORED;
}

EMB_DLLEXPORT void FloorWriteValue(int) {
    g_Meta->mres = MRES_IGNORED;
}

EMB_DLLEXPORT void FloorMessageEnd() {
    g_Meta->mres = MRES_IGNORED;
}

EMB_DLLEXPORT void FloorStartFrame() {
    g_Meta->mres = MRES_IGNORED;
}
