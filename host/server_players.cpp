// Players arriving and leaving: humans through the engine's connection path
// (every step passes Metamod's hooks), bots the ways bot code makes them,
// broadcast proxies flagged FL_PROXY.
#include "server.h"

namespace host {

namespace {
const char* kAddress = "127.0.0.1:27005";
}

// Resets the slot, fills in the client's state and edict, then asks the game to accept the client.
// Returns null when the game refuses, with slot and edict given back. It never puts the client in
// the server; the caller does that with PutInServer.
edict_t* Server::ConnectClient(int index, const PlayerOptions& options, bool throughHooks, bool proxy) {
    ClientState& c = engine_.client(index);
    edict_t* e = engine_.edicts().Claim(index);
    // A client that stays through a map change keeps its userid and ID.
    int userid = c.userid;
    std::string authId = c.authId;
    bool staying = c.connected;
    // c refers to the slot itself, so this wipes it in place; the userid, ID and connected flag
    // had to be copied out first.
    c = ClientState();
    c.connected = true;
    c.proxy = proxy;
    // True only when coming from Reconnect, since JoinHuman empties an occupied slot before it
    // connects anyone.
    if (staying) {
        c.userid = userid;
        c.authId = authId;
    } else {
        engine_.GiveIdentity(index, options.authId);
    }
    c.name = options.name;
    c.info.Set("name", options.name);
    c.info.Set("model", options.model);
    e->v.netname = engine_.Alloc(options.name.c_str());
    e->v.flags = FL_CLIENT | (proxy ? FL_PROXY : 0);
    char reject[128] = {0};
    qboolean ok = throughHooks
                      ? metamod_.CallGame<&DLL_FUNCTIONS::pfnClientConnect>(e, options.name.c_str(), kAddress, reject)
                      : game_.ClientConnect(e, options.name.c_str(), kAddress, reject);
    if (!ok) {
        c = ClientState();
        engine_.edicts().Free(e, engine_.globals().time);
        return nullptr;
    }
    return e;
}

// Needs playerOptions_ already stored for this index, because the team is read from there.
void Server::PutInServer(int index, bool throughHooks) {
    edict_t* e = engine_.edicts().At(index);
    if (throughHooks)
        metamod_.CallGame<&DLL_FUNCTIONS::pfnClientPutInServer>(e);
    else
        game_.ClientPutInServer(e);
    engine_.client(index).inServer = true;
    // Set after the game's call, so whatever team that call leaves on the edict is replaced by the
    // chosen one.
    e->v.team = playerOptions_[index].team;
}

host::Player Server::Join(int index, const PlayerOptions& options) {
    return JoinHuman("Join", index, options, false);
}

host::Player Server::JoinAsProxy(int index, const PlayerOptions& options) {
    return JoinHuman("JoinAsProxy", index, options, true);
}

// A client that connects and is put in the server through every hook: a
// player, or a broadcast proxy.
host::Player Server::JoinHuman(const char* event, int index, const PlayerOptions& options, bool proxy) {
    // Client slots start at 1: with 32 clients, 0 and 33 both record an error and return the
    // handle for slot 0.
    if (index < 1 || index > engine_.maxClients()) {
        engine_.RecordError(std::string(event) + ": no client slot " + std::to_string(index));
        return host::Player(*this, 0);
    }
    // Without this, ConnectClient would take the newcomer for a staying client and hand on the old
    // userid and ID.
    if (engine_.client(index).connected)
        Leave(index);
    playerOptions_[index] = options;
    botRoutes_[index] = BotRoute::kAllHooks;
    // A refused client is not put in the server, yet the handle returned still names its slot;
    // IsConnected tells the two outcomes apart.
    if (ConnectClient(index, options, true, proxy))
        PutInServer(index, true);
    return host::Player(*this, index);
}

host::Player Server::JoinAsBot(int index, const PlayerOptions& options, BotRoute route) {
    if (index < 1 || index > engine_.maxClients()) {
        engine_.RecordError("JoinAsBot: no client slot " + std::to_string(index));
        return host::Player(*this, 0);
    }
    if (engine_.client(index).connected)
        Leave(index);
    playerOptions_[index] = options;
    botRoutes_[index] = route;
    // The create call takes only a name, so the wanted slot is set beforehand; the index check
    // after creation confirms the bot landed there.
    engine_.set_next_bot_slot(index);
    edict_t* e = nullptr;
    if (route == BotRoute::kPostThinkOnly) {
        // Made by code that holds the engine's own table: no hooks run.
        Caller outer = engine_.caller();
        // The direct call counts as the game's own, and the previous caller is restored right
        // after it.
        engine_.set_caller(Caller::kGame);
        e = engine_.table().pfnCreateFakeClient(options.name.c_str());
        engine_.set_caller(outer);
    } else {
        e = metamod_.CallEngine<&enginefuncs_t::pfnCreateFakeClient>(options.name.c_str());
    }
    if (!e || engine_.edicts().IndexOf(e) != index) {
        engine_.RecordError("JoinAsBot: client slot " + std::to_string(index) + " not free");
        return host::Player(*this, 0);
    }
    engine_.client(index).info.Set("model", options.model);
    // Only kAllHooks sends the connect and put-in steps through Metamod; any other route calls the
    // game directly, even where creation went through the hooks.
    bool hooks = route == BotRoute::kAllHooks;
    char reject[128] = {0};
    if (hooks)
        metamod_.CallGame<&DLL_FUNCTIONS::pfnClientConnect>(e, options.name.c_str(), "127.0.0.1", reject);
    else
        game_.ClientConnect(e, options.name.c_str(), "127.0.0.1", reject);
    PutInServer(index, hooks);
    return host::Player(*this, index);
}

void Server::Reconnect(int index) {
    ClientState& c = engine_.client(index);
    // Copied because ConnectClient replaces the whole state that c refers to.
    bool fake = c.fake, proxy = c.proxy;
    BotRoute route = botRoutes_[index];
    const PlayerOptions& options = playerOptions_[index];
    if (!fake) {
        // The slot is still marked connected here, which is what makes ConnectClient keep the
        // userid and ID.
        if (ConnectClient(index, options, true, proxy))
            PutInServer(index, true);
        return;
    }
    // A bot keeps its client slot across the map change; its code puts it
    // in the server again.
    std::string model = options.model;
    edict_t* e = engine_.edicts().Claim(index);
    // Allocated strings live for one map, so the name needs a new one.
    e->v.netname = engine_.Alloc(options.name.c_str());
    e->v.flags = FL_CLIENT | FL_FAKECLIENT;
    // Only what belongs to the old map is reset; userid, ID and the fake flag stay as they were.
    c.inServer = false;
    c.inbox.clear();
    c.packed.clear();
    bool hooks = route == BotRoute::kAllHooks;
    char reject[128] = {0};
    if (hooks)
        metamod_.CallGame<&DLL_FUNCTIONS::pfnClientConnect>(e, options.name.c_str(), "127.0.0.1", reject);
    else
        game_.ClientConnect(e, options.name.c_str(), "127.0.0.1", reject);
    PutInServer(index, hooks);
}

host::Player Server::Player(int index) {
    return host::Player(*this, index);
}

bool Server::IsConnected(int index) {
    // The range test comes first so that client() is never asked for a slot outside 1 to
    // maxClients.
    return index >= 1 && index <= engine_.maxClients() && engine_.client(index).connected;
}

void Server::Leave(int index) {
    if (!IsConnected(index))
        return;
    edict_t* e = engine_.edicts().At(index);
    // The engine drops every client the same way, bots included.
    metamod_.CallGame<&DLL_FUNCTIONS::pfnClientDisconnect>(e);
    // Cleared only after the disconnect call, so hooks still find the client's state and edict in
    // place.
    engine_.client(index) = ClientState();
    engine_.edicts().Free(e, engine_.globals().time);
}

}  // namespace host
