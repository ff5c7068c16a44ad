// The AddToFullPack post hook, which the engine calls for every entity and
// every client, every frame. It is kept apart from the decision so that the
// path almost every call takes, an entity whose number is no laser's, stays
// a few instructions without a frame of its own.
#include "laser/laser_entities.h"
#include "laser/start_frame.h"
#include "laser/visibility.h"
#include "platform/hooks.h"
#include "platform/platform.h"

EMB_KEEP_CALLS int AddToFullPack_Post(entity_state_t* state, int e, edict_t* ent, edict_t* host,
                                      int /*hostflags*/, int player, unsigned char* /*pSet*/) {
    // The deathmatch gate and the master switch, as this frame's StartFrame
    // found them.
    if (!g_FrameHasLasers) {
        SetMetaResult(MRES_IGNORED);
        return 1;
    }
    // No laser holds this number's edict: the decision would say as much.
    if (__builtin_expect(IsNoLaserEntity(e, ent), 1)) {
        SetMetaResult(MRES_IGNORED);
        return 0;
    }
    return FilterPackedEntity(state, e, ent, host, player);
}
