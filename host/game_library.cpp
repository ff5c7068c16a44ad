/*
 * Plays the game's part for the simulated server: plain functions in a DLL_FUNCTIONS table forward
 * each call to the GameLibrary of the current server. That object gives entities their private
 * data, kept by edict index, and records chat, commands and key values for later checks. Its calls
 * to engine table functions go through Metamod's CallEngine, while strings, indices and client
 * state are taken from the Engine directly. A server must be current before a table function runs.
 * User messages are registered from ServerActivate, and a message without an id is skipped.
 */
#include "game_library.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host_consts.h"
#include "server.h"

namespace host {

namespace {

// The table's functions carry no object, so the target is looked up on each call and follows
// whichever server is current.
GameLibrary& G() { return CurrentGame(); }

void GameInitFn() { G().GameInit(); }
int SpawnFn(edict_t* e) { return G().Spawn(e); }
void KeyValueFn(edict_t* e, KeyValueData* kvd) { G().KeyValue(e, kvd); }
qboolean ClientConnectFn(edict_t* e, const char* name, const char* address, char reject[128]) {
    return G().ClientConnect(e, name, address, reject);
}
void ClientDisconnectFn(edict_t* e) { G().ClientDisconnect(e); }
void ClientPutInServerFn(edict_t* e) { G().ClientPutInServer(e); }
void ClientCommandFn(edict_t* e) { G().ClientCommand(e); }
void ClientUserInfoChangedFn(edict_t* e, char* info) { G().ClientUserInfoChanged(e, info); }
void ServerActivateFn(edict_t* edicts, int count, int clientMax) { G().ServerActivate(edicts, count, clientMax); }
void ServerDeactivateFn() { G().ServerDeactivate(); }
void PlayerPreThinkFn(edict_t* e) { G().PlayerPreThink(e); }
void PlayerPostThinkFn(edict_t* e) { G().PlayerPostThink(e); }
void StartFrameFn() { G().StartFrame(); }
void SetAbsBoxFn(edict_t* e) { G().SetAbsBox(e); }
int AddToFullPackFn(entity_state_t* state, int e, edict_t* ent, edict_t* host, int hostflags, int player,
                    unsigned char* pSet) {
    return G().AddToFullPack(state, e, ent, host, hostflags, player, pSet);
}

// Reads three numbers separated by white space, which strtof skips. They are gathered in v first,
// so *out changes only when all three were read: "10 20 30" works, "10 20" returns false and
// leaves *out alone. Text after the third number is ignored.
bool ParseVector(const char* text, Vector* out) {
    char* end = nullptr;
    float v[3];
    const char* p = text;
    for (float& c : v) {
        c = std::strtof(p, &end);
        // strtof leaves end at its starting point when it finds no number.
        if (end == p)
            return false;
        p = end;
    }
    *out = Vector(v[0], v[1], v[2]);
    return true;
}

}  // namespace

GameLibrary::GameLibrary(Server& server) : server_(server) {
    DLL_FUNCTIONS& t = table_;
    t.pfnGameInit = GameInitFn;
    t.pfnSpawn = SpawnFn;
    t.pfnKeyValue = KeyValueFn;
    t.pfnClientConnect = ClientConnectFn;
    t.pfnClientDisconnect = ClientDisconnectFn;
    t.pfnClientPutInServer = ClientPutInServerFn;
    t.pfnClientCommand = ClientCommandFn;
    t.pfnClientUserInfoChanged = ClientUserInfoChangedFn;
    t.pfnServerActivate = ServerActivateFn;
    t.pfnServerDeactivate = ServerDeactivateFn;
    t.pfnPlayerPreThink = PlayerPreThinkFn;
    t.pfnPlayerPostThink = PlayerPostThinkFn;
    t.pfnStartFrame = StartFrameFn;
    t.pfnAddToFullPack = AddToFullPackFn;
    t.pfnSetAbsBox = SetAbsBoxFn;
    // This points into the object itself, so a copied or moved GameLibrary would still refer to
    // the table of the old one.
    gamedllFuncs_.dllapi_table = &table_;
    gamedllFuncs_.newapi_table = nullptr;
}

GameLibrary& CurrentGame() {
    // Current() is used without a null check, so a server has to exist by the time this is called.
    return Server::Current()->game();
}

int GameLibrary::IndexOf(const edict_t* e) const {
    return server_.engine().edicts().IndexOf(e);
}

bool GameLibrary::KnowsClass(const char* name) const {
    if (!name)
        return false;
    // This test returns before extraClasses_ is looked at, so refuseEffects_ turns both classes
    // down even if they were added there.
    if (!std::strcmp(name, "beam") || !std::strcmp(name, "func_wall"))
        return !refuseEffects_;
    return !std::strcmp(name, "player") || !std::strcmp(name, "worldspawn") || !std::strcmp(name, "grenade") ||
           extraClasses_.count(name) > 0;
}

// Called by Engine::CreateNamedEntity and, for players, by ClientPutInServer. Both checks come
// before any write, so a refused entity is left unchanged.
bool GameLibrary::InitEntity(edict_t* e, const char* className) {
    int index = IndexOf(e);
    if (index < 0 || !KnowsClass(className))
        return false;
    entities_[index].className = className;
    // The edict now points into entities_, so its elements must stay in place while edicts use
    // them. A private pointer that is not null also makes SetAbsBox and PEntityOfEntIndex accept
    // the entity.
    e->pvPrivateData = &entities_[index];
    return true;
}

// Creation takes the full round trip: through Metamod to the engine, which allocates the edict and
// comes back to InitEntity here. Null means the engine had no edict or the class is not known.
edict_t* GameLibrary::SpawnEntity(const char* className, const Vector& origin, const char* model) {
    Metamod& mm = server_.metamod();
    // The game names its classes with its own constants.
    edict_t* e = mm.CallEngine<&enginefuncs_t::pfnCreateNamedEntity>(server_.engine().Alloc(className));
    if (!e)
        return nullptr;
    // Only a grenade gets a default model; another class without one stays without.
    if (!model && !std::strcmp(className, "grenade"))
        model = "models/w_grenade.mdl";
    e->v.movetype = kMoveTypeToss;
    e->v.solid = kSolidBbox;
    if (model)
        SetModel(e, model);
    // The cast gives CallEngine the const float* that the table entry takes, instead of a Vector.
    mm.CallEngine<&enginefuncs_t::pfnSetOrigin>(e, static_cast<const float*>(origin));
    return e;
}

// The engine asks at every link. An entity without the game's private data
// is left as it is, as the game leaves it; any other gets the box around its
// origin, a unit wider on every side so that an entity on a leaf's face is
// filed in both leafs. (The game's wider box for a turned brush model is not
// modelled: the simulated world has no turned brushes.)
void GameLibrary::SetAbsBox(edict_t* e) {
    if (!e || !e->pvPrivateData)
        return;
    const Vector unit(1.0f, 1.0f, 1.0f);
    // With origin.x 100, mins.x -16 and maxs.x 16, the box runs from 83 to 117 on that axis.
    e->v.absmin = e->v.origin + e->v.mins - unit;
    e->v.absmax = e->v.origin + e->v.maxs + unit;
}

void GameLibrary::RemoveEntity(edict_t* e) {
    server_.metamod().CallEngine<&enginefuncs_t::pfnRemoveEntity>(e);
}

void GameLibrary::SetModel(edict_t* e, const char* model) {
    server_.metamod().CallEngine<&enginefuncs_t::pfnSetModel>(e, model);
}

edict_t* GameLibrary::FindEntityByClassname(edict_t* start, const char* className) {
    return server_.metamod().CallEngine<&enginefuncs_t::pfnFindEntityByString>(start, "classname", className);
}

// Collects the matches before returning them, so the caller may remove entities while walking the
// list.
std::vector<edict_t*> GameLibrary::FindAllOfClass(const char* className) {
    std::vector<edict_t*> found;
    edict_t* world = server_.engine().edicts().At(0);
    edict_t* e = nullptr;
    // Each match is the start of the next search. The engine answers with the world when no match
    // is left, so a test for null alone would go round for ever.
    while ((e = FindEntityByClassname(e, className)) != nullptr && e != world)
        found.push_back(e);
    return found;
}

// Clears what was recorded about calls; activations_ and the hidden pairs are kept.
void GameLibrary::ClearRecords() {
    chat_.clear();
    commands_.clear();
    keyValues_.clear();
    spawns_ = 0;
}

// Compares the whole line, after ClientCommand has taken the quotes off; part of a line does not
// match.
bool GameLibrary::HeardChat(const std::string& text) const {
    for (const auto& c : chat_)
        if (c.text == text)
            return true;
    return false;
}

// Hiding is kept per pair of entity and viewer, so ShowEntity must be given the same two values to
// undo it.
void GameLibrary::HideEntity(int index, int fromViewer) {
    hidden_.insert({index, fromViewer});
}

void GameLibrary::ShowEntity(int index, int fromViewer) {
    hidden_.erase({index, fromViewer});
}

// --- the game's functions ---

void GameLibrary::GameInit() {}

int GameLibrary::Spawn(edict_t* e) {
    ++spawns_;
    Metamod& mm = server_.metamod();
    const char* className = server_.SafeString(e->v.classname);
    if (!std::strcmp(className, "worldspawn")) {
        // Everything the game shows later is precached with the world.
        const char* models[] = {"models/player.mdl", "models/v_knife.mdl", "models/p_knife.mdl",
                                "models/w_grenade.mdl"};
        for (const char* m : models)
            mm.CallEngine<&enginefuncs_t::pfnPrecacheModel>(m);
        return 0;
    }
    const char* model = server_.SafeString(e->v.model);
    // A name such as "*3" refers to a brush model inside the map. Only these are set up here, with
    // SetModel taking the size from the brush bounds; other entities keep what their key values
    // gave them.
    if (model[0] == '*') {
        e->v.solid = SOLID_BSP;
        e->v.movetype = kMoveTypePush;
        mm.CallEngine<&enginefuncs_t::pfnSetModel>(e, model);
    }
    return 0;
}

void GameLibrary::KeyValue(edict_t* e, KeyValueData* kvd) {
    if (!e || !kvd || !kvd->szKeyName || !kvd->szValue)
        return;
    // Recorded before the key is looked at, so keys the game does not handle are listed too.
    keyValues_.emplace_back(kvd->szKeyName, kvd->szValue);
    const std::string key = kvd->szKeyName;
    const char* value = kvd->szValue;
    entvars_t& v = e->v;
    Engine& eng = server_.engine();
    // Assumed handled until the last else takes it back, so a new key needs only its own branch
    // above that else.
    kvd->fHandled = 1;
    if (key == "origin")
        ParseVector(value, &v.origin);
    else if (key == "angles")
        ParseVector(value, &v.angles);
    else if (key == "rendercolor")
        ParseVector(value, &v.rendercolor);
    else if (key == "model")
        v.model = eng.Alloc(value);
    else if (key == "rendermode")
        v.rendermode = std::atoi(value);
    else if (key == "renderamt")
        v.renderamt = static_cast<float>(std::atof(value));
    else if (key == "renderfx")
        v.renderfx = std::atoi(value);
    else if (key == "targetname")
        v.targetname = eng.Alloc(value);
    else if (key == "target")
        v.target = eng.Alloc(value);
    else if (key == "spawnflags")
        v.spawnflags = std::atoi(value);
    else if (key == "team")
        v.team = std::atoi(value);
    else if (key == "health")
        v.health = static_cast<float>(std::atof(value));
    else if (key == "scale")
        v.scale = static_cast<float>(std::atof(value));
    else
        kvd->fHandled = 0;
}

qboolean GameLibrary::ClientConnect(edict_t*, const char*, const char*, char reject[128]) {
    // Every client is accepted, and the reason is emptied so that no old text is left in the
    // caller's buffer.
    if (reject)
        reject[0] = '\0';
    return 1;
}

void GameLibrary::ClientPutInServer(edict_t* e) {
    int index = IndexOf(e);
    if (index < 1 || index > server_.engine().maxClients())
        return;
    Metamod& mm = server_.metamod();
    Engine& eng = server_.engine();
    ClientState& c = eng.client(index);
    // The player's edict already exists, so it gets its private data directly instead of through
    // CreateNamedEntity.
    InitEntity(e, "player");
    entvars_t& v = e->v;
    v.classname = eng.Alloc("player");
    v.netname = eng.Alloc(c.name.c_str());
    // Only the proxy and fake-client bits survive from before; every other flag left in the slot
    // is dropped, then FL_CLIENT is added.
    v.flags = (v.flags & (FL_PROXY | FL_FAKECLIENT)) | FL_CLIENT;
    v.solid = kSolidSlideBox;
    v.movetype = kMoveTypeWalk;
    v.health = 100.0f;
    v.max_health = 100.0f;
    v.takedamage = 2.0f;
    v.deadflag = DEAD_NO;
    v.view_ofs = Vector(0.0f, 0.0f, 28.0f);
    v.effects = 0;
    if (eng.ModelIndex("models/player.mdl"))
        mm.CallEngine<&enginefuncs_t::pfnSetModel>(e, "models/player.mdl");
    Vector mins(-16.0f, -16.0f, -36.0f), maxs(16.0f, 16.0f, 36.0f);
    // The size must be set after the model, because SetModel replaces the box, with an empty one
    // for a model without brush bounds. The result is 32 by 32 by 72 units around the origin.
    mm.CallEngine<&enginefuncs_t::pfnSetSize>(e, static_cast<const float*>(mins), static_cast<const float*>(maxs));

    // An id of 0 means there is no such message to send, so it is left out rather than sent with a
    // bad type.
    if (int id = msg("ResetHUD"))
        Message(MSG_ONE, id, index).Byte(0).Send();
    SendHealth(index);
    if (int id = msg("TextMsg"))
        Message(MSG_ALL, id).Byte(HUD_PRINTNOTIFY).String("#Game_connected").String(c.name.c_str()).Send();
}

void GameLibrary::ClientDisconnect(edict_t* e) {
    int index = IndexOf(e);
    if (index < 1)
        return;
    // The edict is not freed here; it is made non-solid, invisible and immune to damage, and stays
    // in its slot.
    e->v.solid = SOLID_NOT;
    e->v.effects |= kEfNoDraw;
    e->v.takedamage = 0.0f;
    if (int id = msg("TextMsg"))
        Message(MSG_ALL, id)
            .Byte(HUD_PRINTNOTIFY)
            .String("#Game_disconnected")
            .String(server_.engine().client(index).name.c_str())
            .Send();
}

void GameLibrary::ClientCommand(edict_t* e) {
    int index = IndexOf(e);
    const CommandLine& line = server_.engine().command();
    // Every command is recorded, before the chat test below returns for those that are not chat.
    commands_.emplace_back(index, line.words());
    const std::string word = line.Argv(0);
    if (word != "say" && word != "say_team")
        return;
    // The text is everything after the command, without the quotes a
    // client puts around a chat line.
    std::string text = line.Args();
    // The length test matters for a line that is a single quote mark: the same character would
    // count as both front and back, and size() - 2 would wrap round. A quoted line of four
    // characters, "hi", becomes the two inside.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    chat_.push_back({index, word == "say_team", text});
    if (int id = msg("SayText")) {
        std::string shown = "\x02" + server_.engine().client(index).name + " :  " + text + "\n";
        Message(MSG_ALL, id).Byte(index).String(shown.c_str()).Send();
    }
}

void GameLibrary::ClientUserInfoChanged(edict_t*, char*) {}

void GameLibrary::ServerActivate(edict_t*, int, int) {
    // Each activation is counted, but messages are registered only while messagesRegistered_ is
    // false.
    ++activations_;
    if (!messagesRegistered_)
        RegisterMessages();
}

void GameLibrary::ServerDeactivate() {}

void GameLibrary::PlayerPreThink(edict_t* e) {
    int index = IndexOf(e);
    // The range test keeps the world and foreign pointers from being used as client indices.
    if (index >= 1 && index <= server_.engine().maxClients())
        ++server_.engine().client(index).preThinks;
}

void GameLibrary::PlayerPostThink(edict_t* e) {
    int index = IndexOf(e);
    if (index >= 1 && index <= server_.engine().maxClients())
        ++server_.engine().client(index).postThinks;
}

void GameLibrary::StartFrame() {
    // The game runs its bots here: each bot's move makes the engine run
    // that bot's think functions.
    Engine& eng = server_.engine();
    for (int i = 1; i <= eng.maxClients(); ++i) {
        ClientState& c = eng.client(i);
        // Real clients are skipped, and so are bots that are not yet in the server.
        if (!c.inServer || !c.fake)
            continue;
        edict_t* bot = eng.edicts().At(i);
        // The call goes through Metamod to RunPlayerMove, which hands the slot to Server::Think.
        server_.metamod().CallEngine<&enginefuncs_t::pfnRunPlayerMove>(bot, static_cast<const float*>(bot->v.v_angle),
                                                                       0.0f, 0.0f, 0.0f,
                                                                       static_cast<unsigned short>(0),
                                                                       static_cast<byte>(0), static_cast<byte>(10));
    }
    if (startFrameWork_) {
        // The work may replace itself, so it runs moved out of its place, and
        // goes back unless OnStartFrame was called meanwhile. (A copy would
        // allocate every frame.)
        const unsigned set = startFrameWorkSet_;
        std::function<void()> work = std::move(startFrameWork_);
        // Running it in place would let a replacement destroy the function object while its own
        // code is still executing.
        work();
        if (startFrameWorkSet_ == set)
            startFrameWork_ = std::move(work);
    }
}

}  // namespace host
