// Maps, players and the scenario's timed events, played on the server the
// way the game and its clients would cause them.
#include <cctype>
#include <cstdio>

#include "aim_path.h"
#include "client_widths.h"
#include "scenario_run.h"
#include "weapon_table.h"

namespace sim {

namespace {

// Translates a scenario map into the host's layout, keeping the order of the file within shapes
// and within entities. Walls and floors both become plain walls here, since their difference
// matters only to the picture.
host::MapLayout SpecOf(const MapDef& map) {
    host::MapLayout out(map.name);
    for (const KeyValue& kv : map.worldKeys)
        out.WorldKey(kv.key, kv.value);
    for (const Shape& s : map.shapes) {
        switch (s.kind) {
        case ShapeKind::kWall:
        case ShapeKind::kFloor:
            out.Wall(s.mins, s.maxs);
            break;
        case ShapeKind::kWindow:
            out.Window(s.mins, s.maxs, s.rendermode, s.renderamt);
            break;
        case ShapeKind::kBrush: {
            host::KeyValues extra;
            for (const KeyValue& kv : s.extra)
                extra.emplace_back(kv.key, kv.value);
            out.Brush(s.className, s.mins, s.maxs, s.rendermode, s.renderamt, extra);
            break;
        }
        }
    }
    for (const PointEntity& e : map.entities) {
        // The class name is stored apart from the other keys, so it has to be put back as
        // "classname" for the host.
        host::KeyValues keys{{"classname", e.className}};
        for (const KeyValue& kv : e.keys)
            keys.emplace_back(kv.key, kv.value);
        out.Entity(keys);
    }
    return out;
}

// "hidebeam" and "showbeam" count by their first eight letters.
int ToggleWord(const std::string& text) {
    // Returns -1 for hide, 1 for show and 0 for anything else. Whatever follows the eighth letter
    // is ignored, so "HideBeam please" gives -1, while "hidebea" is too short and gives 0.
    if (text.size() < 8)
        return 0;
    std::string head;
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII text;
    // hence the cast to unsigned char first.
    for (size_t i = 0; i < 8; ++i)
        head += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    return head == "hidebeam" ? -1 : head == "showbeam" ? 1 : 0;
}

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

}  // namespace

PlayerState* ScenarioRun::StateOf(int index) {
    for (PlayerState& p : players_)
        if (p.def->index == index)
            return &p;
    return nullptr;
}

void ScenarioRun::Log(const std::string& text) {
    if (listener_)
        listener_->OnLog(now_, text);
}

// Passes on what the logs gained since the last call. Each log has its own counter that stays one
// past the last entry handled, so an entry is reported once. The logs are read one after another,
// so lines from different logs may appear in another order than they were written.
void ScenarioRun::DrainOutput() {
    host::LogCapture& logs = server_->logs();
    const std::vector<std::string>& alerts = logs.all_alerts();
    for (; alertsSeen_ < alerts.size(); ++alertsSeen_) {
        // The loader writes its line in two pieces: the attempt, then the
        // verdict with the line end.
        alertPending_ += alerts[alertsSeen_];
        size_t end;
        // Only finished lines leave the buffer; an unfinished tail waits in alertPending_ for a
        // later piece or a later call. Pieces "Loading emberline config: " and "ok\n" thus come
        // out as one line, and the search below sees it whole.
        while ((end = alertPending_.find('\n')) != std::string::npos) {
            std::string line = alertPending_.substr(0, end);
            alertPending_.erase(0, end + 1);
            if (line.find("Loading emberline config") != std::string::npos)
                result_.configLines.push_back(line);
            if (!line.empty())
                Log("log: " + line);
        }
    }
    // Metamod's log lines of the plug-in (its banner, its complaints); its
    // console lines follow below.
    const std::vector<std::string>& messages = logs.metamod(host::LogChannel::kMessage);
    for (; messagesSeen_ < messages.size(); ++messagesSeen_)
        Log("log: " + Trimmed(messages[messagesSeen_]));
    const std::vector<std::string>& errors = logs.metamod(host::LogChannel::kError);
    for (; errorsSeen_ < errors.size(); ++errorsSeen_)
        Log("error log: " + Trimmed(errors[errorsSeen_]));
    std::vector<std::string> console = logs.console_lines();
    for (; consoleSeen_ < console.size(); ++consoleSeen_)
        if (!console[consoleSeen_].empty())
            Log("console: " + console[consoleSeen_]);
}

// Compares the weapon table with the current beam size. It runs after each map load, cvar event
// and console command, as these can change either one. Without the cvar there is nothing to
// compare, and it returns at once.
void ScenarioRun::CheckBeamWidths() {
    if (!server_->cvars().Find("emberline_beamsize"))
        return;
    // Asked of the plug-in on the sim's own behalf: its console lines are
    // not the scenario's, so they are not shown.
    DrainOutput();
    const std::vector<WeaponRow> rows = ReadWeaponTable(*server_);
    // Jumps over the lines the query has just printed. The drain before the query matters: without
    // it, this jump would also swallow console lines of the scenario that had not been reported
    // yet.
    consoleSeen_ = server_->logs().console_lines().size();
    const float beamSize = server_->cvars().GetFloat("emberline_beamsize");
    for (const WeaponRow& row : rows) {
        const std::string warning = BeamWidthWarning(row.id, row.width, beamSize);
        // The warning's text is the key, so an identical warning is recorded once per run even
        // though this check is repeated.
        if (warning.empty() || !warned_.insert(warning).second)
            continue;
        result_.warnings.push_back(warning);
        Log("warning: " + warning);
    }
}

// Loads a map and brings the players back to the state the scenario has given them. The host's
// load comes first, then what was remembered about the old map is dropped, and only then are
// players touched, because their team, model, pose and weapon have to be applied to the new map.
void ScenarioRun::LoadMap(const MapDef& map) {
    server_->LoadMap(SpecOf(map));
    owners_.Forget();
    trails_.clear();
    mapName_ = map.name;
    ++result_.mapLoads;
    DrainOutput();
    CheckBeamWidths();
    // Players come back with the new map; the game spawns them again. Their
    // "hidebeam" was for the old map: the plug-in takes them in afresh.
    for (PlayerState& p : players_) {
        p.toggledOff = false;
        if (p.joined) {
            host::Player player = server_->Player(p.def->index);
            player.SetTeam(p.team);
            if (p.model != p.def->model)
                player.SetModel(p.model);
            // A map change does not revive anyone in the scenario's terms: alive stays false until
            // a respawn event, so the fresh spawn is followed by a death.
            if (!p.alive)
                player.Dies();
        }
    }
    PoseAll(now_);
    ResendWeapons();
    // Bots the plug-in meets again only in their first think get their
    // weapon from the game's next update.
    resendWeapons_ = true;
}

// Joins with the model, team and weapon held in the state, not those of the definition, so a team
// event that came while the player was away takes effect now.
void ScenarioRun::JoinPlayer(PlayerState& p) {
    const PlayerDef& d = *p.def;
    host::PlayerOptions options;
    options.name = d.name;
    options.model = p.model;
    options.team = p.team;
    if (d.bot)
        server_->JoinAsBot(d.index, options);
    else
        server_->Join(d.index, options);
    // The server is asked whether the join worked, since it may refuse. The rest of the code
    // relies on joined before it touches a player on the server.
    p.joined = server_->IsConnected(d.index);
    p.alive = true;
    p.toggledOff = false;
    if (!p.joined) {
        Log("player " + std::to_string(d.index) + " " + d.name + " could not join");
        return;
    }
    PoseAll(now_);
    if (p.weapon >= 0)
        server_->Player(d.index).SwitchesTo(p.weapon);
}

void ScenarioRun::PoseAll(double time) {
    for (PlayerState& p : players_) {
        if (!p.joined)
            continue;
        host::Player player = server_->Player(p.def->index);
        // Set every frame: a map change puts players back at the origin.
        const Vector origin = OriginAt(*p.def, time);
        if (player.vars().origin != origin)
            player.SetOrigin(origin);
        // Comes after the origin is set, because aiming at a point depends on where the eye is.
        // With the old origin the angles would lag behind a walking player.
        player.SetViewAngles(ViewAnglesAt(p.def->aim, time, player.Eye()));
    }
}

// Dead players and those with weapon -1 are passed over; weapon id 0 still counts as a weapon.
void ScenarioRun::ResendWeapons() {
    for (PlayerState& p : players_)
        if (p.joined && p.alive && p.weapon >= 0)
            server_->Player(p.def->index).SwitchesTo(p.weapon);
}

void ScenarioRun::SetCvar(const std::string& name, const std::string& value) {
    // An unknown name is logged and left alone, so a misspelt cvar shows up in the output instead
    // of passing unnoticed.
    if (!server_->cvars().Find(name.c_str())) {
        Log("cvar " + name + " does not exist; nothing set");
        return;
    }
    server_->cvars().Set(name.c_str(), value.c_str());
}

// Works out what became of a chat line by counting chat lines and private replies before and after
// it is spoken. The counts have to be taken first, as both lists also hold entries from earlier
// lines.
void ScenarioRun::Say(const Event& e) {
    PlayerState* p = StateOf(e.player);
    if (!p || !p->joined) {
        Log("player " + std::to_string(e.player) + " is not in the server; no chat");
        return;
    }
    host::Player player = server_->Player(e.player);
    const size_t heardBefore = server_->game().chat_lines().size();
    const size_t repliesBefore = player.Received("TextMsg").size();
    if (e.kind == EventKind::kSay)
        player.Says(e.text);
    else
        player.SaysTeam(e.text);
    const bool heard = server_->game().chat_lines().size() > heardBefore;
    std::vector<host::UserMessage> replies = player.Received("TextMsg");

    std::string line = p->def->name + (e.kind == EventKind::kSay ? " says \"" : " says to the team \"") + e.text + "\"";
    const int toggle = ToggleWord(e.text);
    // Both conditions are needed. A toggle word that still reached the chat was not taken, so the
    // recorded toggle stays as it was; an ordinary line that nobody saw is merely reported as not
    // shown.
    if (!heard && toggle != 0) {
        // Taken by the plug-in: nobody else sees the line.
        p->toggledOff = toggle < 0;
        line += ": taken by the plug-in";
    } else {
        line += heard ? ": shown in chat" : ": not shown in chat";
    }
    // Older replies are still in the list, so the last one is quoted only if the list has grown.
    if (replies.size() > repliesBefore)
        line += ", private reply \"" + Trimmed(replies.back().String(0)) + "\"";
    Log(line);
}

// Plays one event. Events without a player carry 0 and get a null p, which the cvar, command and
// map cases don't use. The player cases below Say use p unchecked, so their event must name a
// player of the scenario.
void ScenarioRun::Apply(const Event& e) {
    PlayerState* p = e.player ? StateOf(e.player) : nullptr;
    const std::string who = p ? p->def->name : std::string();
    switch (e.kind) {
    case EventKind::kSay:
    case EventKind::kSayTeam:
        Say(e);
        return;
    case EventKind::kWeapon:
        // The state is updated even while the player is away, and the server is told only if the
        // player is joined. JoinPlayer then picks the value up; team and model work the same way.
        p->weapon = e.number;
        if (p->joined)
            server_->Player(e.player).SwitchesTo(e.number);
        Log(who + " switches to weapon " + std::to_string(e.number));
        return;
    case EventKind::kTeam:
        p->team = e.number;
        if (p->joined)
            server_->Player(e.player).SetTeam(e.number);
        Log(who + " joins team " + std::to_string(e.number));
        return;
    case EventKind::kModel:
        p->model = e.text;
        if (p->joined)
            server_->Player(e.player).SetModel(e.text);
        Log(who + " takes the model " + e.text);
        return;
    case EventKind::kDies:
        p->alive = false;
        if (p->joined)
            server_->Player(e.player).Dies();
        Log(who + " dies");
        return;
    case EventKind::kRespawns:
        p->alive = true;
        if (p->joined) {
            server_->Player(e.player).Respawns();
            // The weapon in hand is sent again after the respawn, from the state.
            if (p->weapon >= 0)
                server_->Player(e.player).SwitchesTo(p->weapon);
        }
        Log(who + " respawns");
        return;
    case EventKind::kLeaves:
        if (p->joined)
            server_->Leave(e.player);
        p->joined = false;
        Log(who + " leaves");
        return;
    case EventKind::kJoins:
        if (p->joined) {
            Log(who + " is already in the server");
            return;
        }
        JoinPlayer(*p);
        Log(who + " joins");
        return;
    case EventKind::kCvar:
        Log("server: " + e.text + " " + e.value);
        SetCvar(e.text, e.value);
        // The new value may be the beam size itself, so the widths are compared again.
        CheckBeamWidths();
        return;
    case EventKind::kCommand:
        Log("server console: " + e.text);
        server_->Command(e.text);
        DrainOutput();
        CheckBeamWidths();
        return;
    case EventKind::kMap:
        // A name without a match leaves the current map running.
        if (const MapDef* map = scenario_.FindMap(e.text)) {
            Log("map changes to " + e.text);
            LoadMap(*map);
        }
        return;
    }
}

}  // namespace sim
