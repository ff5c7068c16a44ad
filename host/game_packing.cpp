// The game's AddToFullPack: whether an entity goes into a client's update,
// and its entity_state_t filled from its entvars the way the game's delta
// code expects.
#include <cstring>

#include "game_library.h"
#include "host_consts.h"
#include "server.h"

namespace host {

namespace {

// Clamps before the cast, because converting a float outside the byte range is undefined.
// Fractions are cut: 127.9 gives 127, 300 gives 255, -5 gives 0.
byte ColourByte(float v) {
    return v <= 0.0f ? 0 : v >= 255.0f ? 255 : static_cast<byte>(v);
}

}  // namespace

int GameLibrary::AddToFullPack(entity_state_t* state, int e, edict_t* ent, edict_t* host, int, int player,
                               unsigned char*) {
    // Cleared first so that every early return below leaves last_pack_result() at 0, matching the
    // value returned.
    lastPack_ = 0;
    if (!state || !ent)
        return 0;
    // Counted ahead of the visibility tests, so pack_calls() includes entities that are then left
    // out, but not calls with a null state or entity.
    ++packCalls_[server_.engine().MadeByPlugin(ent) ? 1 : 0];
    int viewer = IndexOf(host);
    // Viewer 0 in a pair means everyone: {7, 0} hides entity 7 from all clients, {7, 2} from
    // client 2 only.
    if (hidden_.count({e, 0}) || hidden_.count({e, viewer}))
        return 0;
    const entvars_t& v = ent->v;
    // A viewer still receives its own entity when that is marked not to be drawn.
    if ((v.effects & kEfNoDraw) && ent != host)
        return 0;
    if (!v.modelindex || !*server_.SafeString(v.model))
        return 0;

    // The caller's state is untouched until here. Zeroing it matters because eflags is only OR-ed
    // into below and the player fields are skipped for other entities.
    std::memset(static_cast<void*>(state), 0, sizeof(*state));
    state->number = e;
    state->entityType = (v.flags & FL_CUSTOMENTITY) ? kEntityBeam : kEntityNormal;
    // Cuts the time to whole milliseconds: 1.2345 becomes 1234, then 1.234.
    state->animtime = static_cast<float>(static_cast<int>(1000.0 * v.animtime) / 1000.0);
    state->origin = v.origin;
    state->angles = v.angles;
    state->mins = v.mins;
    state->maxs = v.maxs;
    state->startpos = v.startpos;
    state->endpos = v.endpos;
    state->impacttime = v.impacttime;
    state->starttime = v.starttime;
    state->modelindex = v.modelindex;
    state->frame = v.frame;
    state->skin = static_cast<short>(v.skin);
    state->effects = v.effects;
    // An entity the game moves itself (an animation time, no velocity) is
    // interpolated by the client.
    if (!player && (slerpAll_ || (v.animtime != 0.0f && v.velocity.x == 0.0f && v.velocity.y == 0.0f &&
                                  v.velocity.z == 0.0f)))
        state->eflags |= EFLAG_SLERP;
    state->scale = v.scale;
    state->solid = static_cast<short>(v.solid);
    state->colormap = v.colormap;
    state->movetype = v.movetype;
    state->sequence = v.sequence;
    state->framerate = v.framerate;
    state->body = v.body;
    for (int i = 0; i < 4; ++i)
        state->controller[i] = v.controller[i];
    for (int i = 0; i < 2; ++i)
        state->blending[i] = v.blending[i];
    state->rendermode = v.rendermode;
    state->renderamt = static_cast<int>(v.renderamt);
    state->renderfx = v.renderfx;
    state->rendercolor.r = ColourByte(v.rendercolor.x);
    state->rendercolor.g = ColourByte(v.rendercolor.y);
    state->rendercolor.b = ColourByte(v.rendercolor.z);
    state->aiment = v.aiment ? IndexOf(v.aiment) : 0;
    int owner = v.owner ? IndexOf(v.owner) : 0;
    // Only a client's index passes as owner; with 32 clients, an owner at index 33 is sent as 0.
    state->owner = owner >= 1 && owner <= server_.engine().maxClients() ? owner : 0;
    if (player) {
        state->basevelocity = v.basevelocity;
        state->weaponmodel = v.weaponmodel;
        state->gaitsequence = v.gaitsequence;
        state->spectator = (v.flags & FL_SPECTATOR) ? 1 : 0;
        state->friction = v.friction;
        state->gravity = v.gravity;
        state->usehull = (v.flags & FL_DUCKING) ? 1 : 0;
        state->health = static_cast<int>(v.health);
        state->team = v.team;
        state->playerclass = v.playerclass;
    }
    lastPack_ = 1;
    return 1;
}

}  // namespace host
