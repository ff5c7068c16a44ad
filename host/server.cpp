/*
 * Builds and tears down the simulated server, carries a plug-in through load and unload, runs
 * console lines and answers questions about entities and packed updates. Both ways of loading
 * first obtain the entry points and then share FinishLoad, which undoes everything on a refusal.
 * When a plug-in refuses or is unloaded, its hooks go first, then the engine is given the
 * library's address ranges, and only then is the library released.
 */
#include "server.h"

#include <cstring>

namespace host {

namespace {
// Servers nest like a stack: each one remembers its predecessor in previous_, so they must be
// destroyed in reverse order of creation.
Server* g_current = nullptr;
}

Server* Server::Current() { return g_current; }

// The client count is clamped to 1..kMaxClients, so 0 gives 1; the per-player arrays have
// kMaxClients + 1 slots. metamod_ takes its tables from game_, so game_ must stay declared before
// it.
Server::Server(const ServerOptions& options)
    : engine_(*this, options.maxClients < 1 ? 1 : options.maxClients > kMaxClients ? kMaxClients : options.maxClients),
      game_(*this),
      metamod_(engine_, game_.table(), game_.gamedll_funcs()),
      attachPhase_(options.attachPhase),
      frametime_(options.frametime) {
    previous_ = g_current;
    g_current = this;
    engine_.set_game_dir(options.gameDir);
    // Zero or a negative number leaves the engine's default limit in place.
    if (options.numEdicts > 0)
        engine_.set_edict_limit(options.numEdicts);
    engine_.globals().deathmatch = options.deathmatch;
    engine_.cvars().Set("sv_lan", options.lan ? "1" : "0");
    engine_.set_warn_missing_cvars(options.xash3d);
    metamod_.set_interface_version(options.interfaceVersion);
    metamod_.set_wide_engine_table(options.wideEngineTable);
}

// Quit comes first so that ServerDeactivate still reaches a plug-in whose code is loaded.
Server::~Server() {
    if (!quit_)
        Quit();
    // The library's own destructors run here, as at the exit of a real
    // server process.
    if (library_ && metamod_.attached())
        library_->KeepDataAsAtExit();
    library_.reset();
    g_current = previous_;
}

// --- the plug-in ---

bool Server::OpenPlugin(const std::string& path) {
    loadError_.clear();
    library_ = PluginLibrary::Open(path, &loadError_);
    if (!library_)
        return false;
    // Forgets the ranges of an earlier library: the new image may occupy the same addresses, and
    // its strings would then pass for dangling ones.
    engine_.set_unloaded_library({});
    metamod_.SetExports(library_->exports());
    return true;
}

void Server::OpenPlugin(const PluginExports& exports) {
    loadError_.clear();
    library_.reset();
    metamod_.SetExports(exports);
}

bool Server::FinishLoad() {
    if (metamod_.Load(attachPhase_))
        return true;
    // The last error Metamod recorded is the one reported; the general text stands in when it
    // recorded none.
    loadError_ = metamod_.errors().empty() ? "the plug-in refused to load" : metamod_.errors().back();
    // Metamod drops a plug-in that refuses.
    metamod_.Unhook();
    if (library_) {
        engine_.set_unloaded_library(library_->ranges());
        library_.reset();
    }
    return false;
}

bool Server::LoadPlugin(const std::string& path) {
    if (!OpenPlugin(path))
        return false;
    return FinishLoad();
}

bool Server::LoadPlugin(const PluginExports& exports) {
    OpenPlugin(exports);
    return FinishLoad();
}

// When nothing is attached or the plug-in declines to detach, the hooks and the library stay as
// they were.
bool Server::UnloadPlugin(PLUG_LOADTIME now, PL_UNLOAD_REASON reason) {
    if (!metamod_.attached())
        return false;
    if (!metamod_.Detach(now, reason))
        return false;
    // Done while the library is still loaded, since command handlers point into it; RunCommand
    // reports a command without a handler instead of calling it.
    engine_.DisownPluginCommands();
    metamod_.Unhook();
    if (library_) {
        engine_.set_unloaded_library(library_->ranges());
        library_.reset();
    }
    return true;
}

// Repeated calls do nothing. Once quit_ is set, LoadMap and RunFrame return at once.
void Server::Quit() {
    if (quit_)
        return;
    if (active_)
        Deactivate();
    quit_ = true;
}

// With entry points linked in directly there is no library, so the answer is false for every
// address.
bool Server::IsPluginMemory(const void* address) const {
    return library_ && library_->Contains(address);
}

const char* Server::SafeString(string_t s) {
    return engine_.ReadString(s, "STRING");
}

std::vector<edict_t*> Server::EntitiesWithPluginStrings() {
    std::vector<edict_t*> found;
    if (!library_)
        return found;
    EdictTable& t = engine_.edicts();
    for (int i = 0; i < t.count(); ++i) {
        if (!t.InUse(i))
            continue;
        edict_t* e = t.At(i);
        const string_t fields[] = {e->v.classname, e->v.globalname, e->v.model, e->v.target, e->v.targetname,
                                   e->v.netname, e->v.message, e->v.noise, e->v.noise1, e->v.noise2, e->v.noise3};
        for (string_t f : fields)
            if (f && library_->Contains(engine_.Str(f))) {
                found.push_back(e);
                // One matching field is enough, so an entity is listed once however many of its
                // strings match.
                break;
            }
    }
    return found;
}

// --- console ---

void Server::Command(const std::string& text) {
    for (const std::string& line : CommandLine::SplitCommands(text))
        RunCommand(line);
}

// A registered command takes precedence over a cvar of the same name, and a blank line does
// nothing.
void Server::RunCommand(const std::string& line) {
    CommandLine parsed = CommandLine::Parse(line);
    if (parsed.Argc() == 0)
        return;
    const char* name = parsed.Argv(0);
    if (const Engine::ServerCommand* cmd = engine_.FindServerCommand(name)) {
        if (!cmd->handler) {
            // Metamod keeps the command of an unloaded plug-in and says so.
            logs().AddConsole(std::string("[metamod] ERROR: Plugin for command \"") + name + "\" is not loaded\n");
            return;
        }
        // If this runs inside another command's handler, the outer command's arguments must be
        // back in place when it returns.
        CommandLine saved = engine_.command();
        engine_.set_command(parsed);
        engine_.set_caller(Caller::kPlugin);
        cmd->handler();
        engine_.set_command(saved);
        return;
    }
    if (engine_.cvars().Find(name)) {
        // "emberline_beam 0" has two arguments and sets the value; "emberline_beam" alone prints
        // it. Arguments after the second are ignored.
        if (parsed.Argc() >= 2)
            engine_.cvars().Set(name, parsed.Argv(1));
        else
            logs().AddConsole(std::string("\"") + name + "\" is \"" + engine_.cvars().GetString(name) + "\"\n");
        return;
    }
    logs().AddConsole(std::string("Unknown command: ") + name + "\n");
}

void Server::SetCvar(const std::string& name, const std::string& value) {
    // Set fails for an unknown name, which is then defined with this value.
    if (!engine_.cvars().Set(name.c_str(), value.c_str()))
        engine_.cvars().Define(name.c_str(), value.c_str());
}

// --- read-back ---

edict_t* Server::Entity(int index) {
    return engine_.edicts().At(index);
}

std::vector<edict_t*> Server::EntitiesOfClass(const char* className) {
    std::vector<edict_t*> found;
    EdictTable& t = engine_.edicts();
    for (int i = 0; i < t.count(); ++i)
        if (t.InUse(i) && className && std::strcmp(SafeString(t.At(i)->v.classname), className) == 0)
            found.push_back(t.At(i));
    return found;
}

const std::vector<PackedEntity>& Server::PackedFor(int viewer) {
    return engine_.client(viewer).packed;
}

// The pointer refers into the viewer's packed list and is valid only until that list is next
// rebuilt. Null means the entity was not offered for this viewer.
const PackedEntity* Server::PackedEntityFor(int viewer, const edict_t* ent) {
    for (const auto& p : engine_.client(viewer).packed)
        if (p.edict == ent)
            return &p;
    return nullptr;
}

bool Server::WasSent(int viewer, const edict_t* ent) {
    const PackedEntity* p = PackedEntityFor(viewer, ent);
    return p && p->sent();
}

}  // namespace host
