// The lines that build maps, players and the timed events.
#include "scenario_reader.h"

namespace sim {

// --- maps ---

bool ScenarioReader::Map() {
    // Count's limits leave out the keyword itself, so one argument means two words in the line.
    if (!Count(1, 1, "NAME"))
        return false;
    if (const MapDef* old = scenario_.FindMap(words_[1]))
        return Fail(line_, "map '" + words_[1] + "' is already defined on line " + std::to_string(old->line));
    MapDef map;
    map.name = words_[1];
    map.line = line_;
    // The newest map is the open one: MapLine adds to the back of this list until another map line
    // comes.
    scenario_.maps.push_back(map);
    return true;
}

// Adds one line to the map opened last. Any key not matched by the branches is read as an entity,
// so the caller must pass only keys that belong to a map. A shape or entity is stored after its
// whole line has been read, so a failing line adds nothing.
bool ScenarioReader::MapLine(const std::string& key) {
    if (scenario_.maps.empty())
        return Fail(line_, "expected a 'map NAME' line before '" + key + "'");
    MapDef& map = scenario_.maps.back();
    if (key == "worldkey") {
        if (!Count(2, 2, "KEY VALUE"))
            return false;
        map.worldKeys.push_back({words_[1], words_[2]});
        return true;
    }
    if (key == "wall") {
        float v[6];
        // The count is checked before the numbers are read; the order of the two conditions keeps
        // Numbers within the words of the line.
        if (!Count(6, 6, "X1 Y1 Z1 X2 Y2 Z2") || !Numbers(1, 6, "a corner of the wall", v))
            return false;
        Shape s = BoxOf(v);
        s.kind = ShapeKind::kWall;
        s.line = line_;
        map.shapes.push_back(s);
        return true;
    }
    if (key == "floor") {
        float v[5];
        if (!Count(5, 5, "X1 Y1 X2 Y2 Z") || !Numbers(1, 5, "a corner of the floor", v))
            return false;
        // A slab 8 units thick whose top is at Z.
        const float box[6] = {v[0], v[1], v[4] - 8.0f, v[2], v[3], v[4]};
        // For example, "floor -100 -100 100 100 0" gives a box from (-100, -100, -8) to (100, 100,
        // 0), so players stand at the height written in the file.
        Shape s = BoxOf(box);
        s.kind = ShapeKind::kFloor;
        s.line = line_;
        map.shapes.push_back(s);
        return true;
    }
    if (key == "window") {
        float v[6];
        if (!Count(8, 8, "X1 Y1 Z1 X2 Y2 Z2 RENDERMODE AMOUNT") || !Numbers(1, 6, "a corner of the window", v))
            return false;
        Shape s = BoxOf(v);
        s.kind = ShapeKind::kWindow;
        s.className = "func_wall";
        // The six coordinates fill words 1 to 6, which puts the render mode at 7 and the amount at
        // 8. In a brush line the class name comes first and shifts each of these by one.
        if (!RenderMode(words_[7], &s.rendermode) || !Float(words_[8], "the render amount", &s.renderamt))
            return false;
        s.line = line_;
        map.shapes.push_back(s);
        return true;
    }
    if (key == "brush") {
        float v[6];
        // Ten words are the keyword, the class, six coordinates, the render mode and the amount.
        // Whatever follows is read as KEY=VALUE pairs, and one bad pair rejects the line.
        if (words_.size() < 10)
            return Fail(line_, "expected 'brush CLASS X1 Y1 Z1 X2 Y2 Z2 RENDERMODE AMOUNT [KEY=VALUE...]'");
        if (!Numbers(2, 6, "a corner of the brush", v))
            return false;
        Shape s = BoxOf(v);
        s.kind = ShapeKind::kBrush;
        s.className = words_[1];
        if (!RenderMode(words_[8], &s.rendermode) || !Float(words_[9], "the render amount", &s.renderamt))
            return false;
        for (size_t i = 10; i < words_.size(); ++i) {
            KeyValue kv;
            if (!SplitKeyValue(words_[i], &kv))
                return false;
            s.extra.push_back(kv);
        }
        s.line = line_;
        map.shapes.push_back(s);
        return true;
    }
    // entity
    if (words_.size() < 2)
        return Fail(line_, "expected 'entity CLASS [KEY=VALUE...]'");
    PointEntity e;
    e.className = words_[1];
    e.line = line_;
    for (size_t i = 2; i < words_.size(); ++i) {
        KeyValue kv;
        if (!SplitKeyValue(words_[i], &kv))
            return false;
        e.keys.push_back(kv);
    }
    map.entities.push_back(e);
    return true;
}

// --- players ---

bool ScenarioReader::Player(bool bot) {
    if (words_.size() < 3)
        return Fail(line_, std::string("expected '") + words_[0] + " N NAME [team=T] [model=M] [weapon=ID] [origin=X,Y,Z]'");
    PlayerDef p;
    if (!PlayerNumber(words_[1], &p.index))
        return false;
    // The index is both the client slot and the key that aims, walks and events use, so a second
    // player with the same number is refused, with the line of the first.
    if (const PlayerDef* old = scenario_.FindPlayer(p.index))
        return Fail(line_, "player " + std::to_string(p.index) + " is already defined on line " +
                               std::to_string(old->line));
    p.name = words_[2];
    p.bot = bot;
    p.line = line_;
    // Settings may come in any order, and a repeated one overwrites the earlier: "team=1 team=2"
    // gives team 2. Those left out keep the defaults of PlayerDef, such as weapon -1 for none.
    for (size_t i = 3; i < words_.size(); ++i) {
        KeyValue kv;
        if (!SplitKeyValue(words_[i], &kv))
            return false;
        if (kv.key == "team") {
            if (!Whole(kv.value, "team", &p.team))
                return false;
        } else if (kv.key == "model") {
            if (kv.value.empty())
                return Fail(line_, "expected a model name after 'model='");
            p.model = kv.value;
        } else if (kv.key == "weapon") {
            if (!Whole(kv.value, "weapon", &p.weapon))
                return false;
        } else if (kv.key == "origin") {
            if (!Triple(kv.value, "origin", &p.origin))
                return false;
        } else {
            return Fail(line_, "unknown player setting '" + kv.key + "'; expected team, model, weapon or origin");
        }
    }
    scenario_.players.push_back(p);
    return true;
}

// Reads one aim key and sets it aside in aims_ with its player number and line. The player is not
// looked up here, so an aim line may stand before the player it refers to.
bool ScenarioReader::Aim() {
    // aim N T yaw Y [pitch P] | aim N T point X Y Z
    if (words_.size() < 5)
        return Fail(line_, "expected 'aim N SECONDS yaw DEG [pitch DEG]' or 'aim N SECONDS point X Y Z'");
    Reference ref{0, line_};
    if (!PlayerNumber(words_[1], &ref.player))
        return false;
    AimKey key;
    key.line = line_;
    if (!Time(words_[2], &key.time))
        return false;
    if (words_[3] == "point") {
        // Five words were enough to get here, but a point needs seven: the keyword, player, time,
        // "point" and three coordinates.
        if (words_.size() != 7)
            return Fail(line_, "expected 'aim N SECONDS point X Y Z'");
        float v[3];
        if (!Numbers(4, 3, "the aim point", v))
            return false;
        key.lookAt = true;
        key.point = Vector(v[0], v[1], v[2]);
    } else if (words_[3] == "yaw") {
        if (!Float(words_[4], "the yaw", &key.yaw))
            return false;
        // A yaw line has either five words or seven with "pitch" in sixth place, as in "aim 1 2.5
        // yaw 90 pitch -10". Six words, or another word in that place, end in the usage message.
        // Without a pitch the key keeps 0, which is level.
        if (words_.size() == 7 && words_[5] == "pitch") {
            if (!Float(words_[6], "the pitch", &key.pitch))
                return false;
            // The limits themselves are allowed; looking straight up or down is not.
            if (key.pitch < -89.0f || key.pitch > 89.0f)
                return Fail(line_, "expected a pitch from -89 to 89 degrees, got '" + words_[6] + "'");
        } else if (words_.size() != 5) {
            return Fail(line_, "expected 'aim N SECONDS yaw DEG [pitch DEG]'");
        }
    } else {
        return Fail(line_, "expected 'yaw' or 'point' after the time, got '" + words_[3] + "'");
    }
    aims_.push_back({ref, key});
    return true;
}

bool ScenarioReader::Walk() {
    // walk N T X Y Z
    if (words_.size() != 6)
        return Fail(line_, "expected 'walk N SECONDS X Y Z'");
    Reference ref{0, line_};
    if (!PlayerNumber(words_[1], &ref.player))
        return false;
    WalkKey key;
    key.line = line_;
    if (!Time(words_[2], &key.time))
        return false;
    float v[3];
    if (!Numbers(3, 3, "the walk's point", v))
        return false;
    key.origin = Vector(v[0], v[1], v[2]);
    // Set aside like the aim keys, so walk lines need no player defined above them, and keys are
    // kept here in the order of the file.
    walks_.push_back({ref, key});
    return true;
}

// --- events ---

bool ScenarioReader::At() {
    if (words_.size() < 3)
        return Fail(line_, "expected 'at SECONDS EVENT ...'");
    Event e;
    e.line = line_;
    if (!Time(words_[1], &e.time))
        return false;
    const std::string& what = words_[2];
    // Counts the words after the event's name: "at 3 weapon 2 5" has five words and so two
    // arguments.
    const size_t args = words_.size() - 3;
    // Checks and reads the part shared by events about a player. extra is the number of arguments
    // after the player number, so weapon passes 1 and dies passes 0. The exact count is checked
    // first, which is why callers may read words_[4] after it succeeds with extra 1.
    auto needPlayer = [&](size_t extra, const std::string& shape) {
        if (args != 1 + extra)
            return Fail(line_, "expected 'at SECONDS " + what + " " + shape + "'");
        if (!PlayerNumber(words_[3], &e.player))
            return false;
        // The number is in range by now, but the player may not be defined yet. The reference
        // keeps the line, so that an undefined player can be reported where it was used.
        playerRefs_.push_back({e.player, line_});
        return true;
    };
    if (what == "say" || what == "say_team") {
        if (args < 2)
            return Fail(line_, "expected 'at SECONDS " + what + " N TEXT'");
        if (!PlayerNumber(words_[3], &e.player))
            return false;
        playerRefs_.push_back({e.player, line_});
        e.kind = what == "say" ? EventKind::kSay : EventKind::kSayTeam;
        // Chat is taken from the line's text after four words ("at", the time, the event, the
        // player), since it may hold more than one word. That is also why say sets a minimum of
        // arguments instead of using needPlayer.
        e.text = RestAfterWords(text_, 4);
    } else if (what == "weapon") {
        if (!needPlayer(1, "N WEAPON_ID") || !Whole(words_[4], "the weapon id", &e.number))
            return false;
        e.kind = EventKind::kWeapon;
    } else if (what == "team") {
        if (!needPlayer(1, "N TEAM") || !Whole(words_[4], "the team", &e.number))
            return false;
        e.kind = EventKind::kTeam;
    } else if (what == "model") {
        if (!needPlayer(1, "N MODEL"))
            return false;
        e.kind = EventKind::kModel;
        e.text = words_[4];
    } else if (what == "dies" || what == "respawns" || what == "leaves" || what == "joins") {
        if (!needPlayer(0, "N"))
            return false;
        e.kind = what == "dies" ? EventKind::kDies
                 : what == "respawns" ? EventKind::kRespawns
                 : what == "leaves" ? EventKind::kLeaves
                                    : EventKind::kJoins;
    } else if (what == "cvar") {
        if (args != 2)
            return Fail(line_, "expected 'at SECONDS cvar NAME VALUE'");
        e.kind = EventKind::kCvar;
        e.text = words_[3];
        e.value = words_[4];
    } else if (what == "command") {
        e.kind = EventKind::kCommand;
        // Three words are skipped here, as a console command has no player number.
        e.text = RestAfterWords(text_, 3);
        if (e.text.empty())
            return Fail(line_, "expected 'at SECONDS command CONSOLE_LINE'");
    } else if (what == "map") {
        if (args != 1)
            return Fail(line_, "expected 'at SECONDS map NAME'");
        e.kind = EventKind::kMap;
        e.text = words_[3];
        // As with players, the map may be defined further down, so the name is noted with its line
        // instead of being looked up now.
        mapRefs_.push_back({words_[3], line_});
    } else {
        return Fail(line_, "unknown event '" + what +
                               "'; expected say, say_team, weapon, team, model, dies, respawns, leaves, joins, "
                               "cvar, command or map");
    }
    // Reached only when the whole line was read. Events are appended in file order, not sorted
    // here; a stable sort by time keeps that order for events at the same moment.
    scenario_.events.push_back(e);
    return true;
}

}  // namespace sim
