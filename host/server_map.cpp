// Map life: the end of the running map, the spawning of the next one and the
// server's activation, in the engine's order.
#include <cstdio>
#include <cstring>

#include "host_consts.h"
#include "server.h"

namespace host {

void Server::Deactivate() {
    metamod_.CallGame<&DLL_FUNCTIONS::pfnServerDeactivate>();
    active_ = false;
}

void Server::PassKeyValue(edict_t* e, const std::string& className, const std::string& key,
                          const std::string& value) {
    // The engine hands out writable copies.
    std::vector<char> c(className.begin(), className.end()), k(key.begin(), key.end()), v(value.begin(), value.end());
    c.push_back('\0');
    k.push_back('\0');
    v.push_back('\0');
    KeyValueData kvd{c.data(), k.data(), v.data(), 0};
    metamod_.CallGame<&DLL_FUNCTIONS::pfnKeyValue>(e, &kvd);
}

void Server::SpawnMapEntity(const MapEntity& entity, int brushNumber) {
    std::string className = entity.ClassName();
    if (!className.empty())
        game_.AddClass(className);
    edict_t* e = engine_.AllocEdict();
    if (!e)
        return;
    e->v.classname = engine_.Alloc(className.c_str());
    bool init = game_.InitEntity(e, className.c_str());
    if (!init)
        logs().AddConsole("Can't init " + className + "\n");
    bool modelPassed = false;
    for (const auto& kv : entity.keys) {
        PassKeyValue(e, className, kv.first, kv.second);
        // A brush entity's "model" key follows its class name, as the map
        // compiler writes it.
        if (entity.brush && !modelPassed && kv.first == "classname") {
            PassKeyValue(e, className, "model", "*" + std::to_string(brushNumber));
            modelPassed = true;
        }
    }
    if (entity.brush && !modelPassed)
        PassKeyValue(e, className, "model", "*" + std::to_string(brushNumber));
    if (!init) {
        engine_.edicts().Free(e, engine_.globals().time);
        return;
    }
    int result = metamod_.CallGame<&DLL_FUNCTIONS::pfnSpawn>(e);
    if (result < 0 || (e->v.flags & FL_KILLME))
        engine_.edicts().Free(e, engine_.globals().time);
}

void Server::LoadMap(const MapLayout& map) {
    if (quit_)
        return;
    if (!gameInitDone_) {
        metamod_.CallGame<&DLL_FUNCTIONS::pfnGameInit>();
        gameInitDone_ = true;
    }
    if (active_)
        Deactivate();

    globalvars_t& g = engine_.globals();
    EdictTable& edicts = engine_.edicts();
    edicts.FreeAllButPlayers(g.time);
    g.time = 1.0f;
    engine_.strings().NewMap();
    engine_.ResetPrecache();
    engine_.world().Clear();
    mapName_ = map.name();
    g.mapname = engine_.Alloc(mapName_.c_str());
    engine_.set_loading(true);

    // Model 1 is the map itself, then its brush models "*1", "*2", ...
    std::string bsp = "maps/" + mapName_ + ".bsp";
    engine_.PrecacheOwnModel(bsp);
    int brushNumber = 0;
    for (const MapEntity& e : map.entities())
        if (e.brush) {
            int index = engine_.PrecacheOwnModel("*" + std::to_string(++brushNumber));
            // Bounds relative to the entity's origin, which starts at 0.
            engine_.SetBrushModelBounds(index, e.box);
        }
    for (const Box& wall : map.walls())
        engine_.world().AddWorldBrush(wall);

    edict_t* world = edicts.Claim(0);
    world->v.classname = engine_.Alloc("worldspawn");
    world->v.model = engine_.Alloc(bsp.c_str());
    world->v.modelindex = 1;
    world->v.solid = SOLID_BSP;
    world->v.movetype = kMoveTypePush;
    game_.InitEntity(world, "worldspawn");
    PassKeyValue(world, "worldspawn", "classname", "worldspawn");
    for (const auto& kv : map.world_keys())
        PassKeyValue(world, "worldspawn", kv.first, kv.second);
    metamod_.CallGame<&DLL_FUNCTIONS::pfnSpawn>(world);

    brushNumber = 0;
    for (const MapEntity& e : map.entities())
        SpawnMapEntity(e, e.brush ? ++brushNumber : 0);

    metamod_.CallGame<&DLL_FUNCTIONS::pfnServerActivate>(edicts.base(), edicts.count(), engine_.maxClients());
    engine_.set_loading(false);
    active_ = true;

    // Clients of the previous map come back: connected and put in the
    // server again, with no disconnect before.
    for (int i = 1; i <= engine_.maxClients(); ++i)
        if (engine_.client(i).connected)
            Reconnect(i);
}

}  // namespace host
