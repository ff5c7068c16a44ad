// One server frame, in a dedicated server's order.
#include <cstring>

#include "host_consts.h"
#include "server.h"

namespace host {

void Server::Think(int index) {
    edict_t* e = engine_.edicts().At(index);
    if (!e)
        return;
    metamod_.CallGame<&DLL_FUNCTIONS::pfnPlayerPreThink>(e);
    metamod_.CallGame<&DLL_FUNCTIONS::pfnPlayerPostThink>(e);
}

void Server::RunFrame() {
    // Without a running map not even the clock moves.
    if (quit_ || !active_)
        return;
    globalvars_t& g = engine_.globals();
    g.frametime = frametime_;
    // Time advances before any callback, so the whole frame sees the new time: after a map load
    // sets 1.0, a frametime of 0.01 makes the first frame 1.01.
    g.time += frametime_;
    const int maxClients = engine_.maxClients();

    // Humans' commands arrive first: each runs its think functions.
    for (int i = 1; i <= maxClients; ++i) {
        const ClientState& c = engine_.client(i);
        if (c.inServer && !c.fake)
            Think(i);
    }
    // The game's frame, in which it runs its bots.
    metamod_.CallGame<&DLL_FUNCTIONS::pfnStartFrame>();
    // Entities flagged during the think functions or StartFrame are gone before packing, so no
    // client is offered them.
    engine_.edicts().FreeKilled(g.time);
    // Then each real client's update (bots get none).
    if (++framesRun_ % static_cast<unsigned>(packInterval_) != 0)
        return;
    // With an interval of 3, the frames counted 3, 6 and 9 get here; the count carries on across
    // maps.
    for (int i = 1; i <= maxClients; ++i) {
        const ClientState& c = engine_.client(i);
        if (c.inServer && !c.fake)
            PackClient(i);
    }
}

void Server::RunFrames(int count) {
    for (int i = 0; i < count; ++i)
        RunFrame();
}

void Server::RunFor(float seconds) {
    float end = engine_.globals().time + seconds;
    // RunFrame leaves the time alone once the map has ended, so without the last two conditions
    // this would loop forever. From 1.0, 0.25 seconds at a frametime of 0.1 takes three frames.
    while (engine_.globals().time < end && active_ && !quit_)
        RunFrame();
}

void Server::PackClient(int viewer) {
    ClientState& c = engine_.client(viewer);
    c.packed.clear();
    EdictTable& edicts = engine_.edicts();
    edict_t* host = edicts.At(viewer);
    const int maxClients = engine_.maxClients();
    // Starts at 1 because entity 0 is the world.
    for (int e = 1; e < edicts.count(); ++e) {
        if (!edicts.InUse(e))
            continue;
        edict_t* ent = edicts.At(e);
        if (packDrawableOnly_ && (!ent->v.modelindex || (ent->v.effects & kEfNoDraw)))
            continue;
        c.packed.emplace_back();
        PackedEntity& p = c.packed.back();
        std::memset(static_cast<void*>(&p.state), 0, sizeof(p.state));
        p.number = e;
        p.edict = ent;
        p.serial = ent->serialnumber;
        // With 32 clients, entity 32 counts as a player and 33 does not.
        int player = e <= maxClients ? 1 : 0;
        p.result = metamod_.CallGame<&DLL_FUNCTIONS::pfnAddToFullPack>(&p.state, e, ent, host, 0, player,
                                                                       static_cast<unsigned char*>(nullptr));
        p.gameResult = game_.last_pack_result();
    }
    // What goes on the wire: the entities sent, against what the client
    // received last.
    sent_.clear();
    // A second pass is needed because sent_ holds pointers into c.packed, which could move while
    // that list was still growing.
    for (const PackedEntity& p : c.packed)
        if (p.sent())
            sent_.push_back({&p.state, engine_.MadeByPlugin(p.edict)});
    c.delta.Encode(sent_, viewer, maxClients);
}

}  // namespace host
