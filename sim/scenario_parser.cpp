#include "scenario_parser.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace sim {

namespace {

namespace fs = std::filesystem;

constexpr int kMaxPlayers = 32;

const char* const kRenderModeNames[] = {"normal", "color", "texture", "glow", "alpha", "additive"};

// Lines that take the rest of the line as free text keep '#' in it: a chat
// line may well hold one.
bool TakesText(const std::vector<std::string>& words) {
    if (words.empty())
        return false;
    if (words[0] == "title")
        return true;
    return words[0] == "at" && words.size() >= 3 &&
           (words[2] == "say" || words[2] == "say_team" || words[2] == "command");
}

std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

std::string Trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The text after the first `count` words of the line.
std::string RestAfterWords(const std::string& line, size_t count) {
    size_t pos = 0;
    for (size_t i = 0; i < count; ++i) {
        pos = line.find_first_not_of(" \t", pos);
        if (pos == std::string::npos)
            return std::string();
        pos = line.find_first_of(" \t", pos);
        if (pos == std::string::npos)
            return std::string();
    }
    return Trim(line.substr(pos));
}

// Signals a parse fault; the parser stops at the first one.
struct Fault {
    int line;
    std::string what;
};

class Parser {
public:
    Parser(const std::string& fileName, const std::string& baseDir) : file_(fileName), baseDir_(baseDir) {
        scenario_.file = fileName;
    }

    ParseResult Run(const std::string& text) {
        ParseResult result;
        // Editors on Windows like to start a text file with a byte order mark.
        const bool bom = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
        std::istringstream in(bom ? text.substr(3) : text);
        std::string raw;
        int number = 0;
        while (std::getline(in, raw)) {
            ++number;
            if (!Line(raw, number))
                return Failed();
        }
        lastLine_ = number;
        if (!Finish())
            return Failed();
        result.ok = true;
        result.scenario = std::move(scenario_);
        return result;
    }

private:
    ParseResult Failed() {
        ParseResult result;
        result.error = file_ + ":" + std::to_string(fault_.line) + ": " + fault_.what;
        return result;
    }

    bool Fail(int line, const std::string& what) {
        fault_ = {line, what};
        return false;
    }

    bool Line(const std::string& raw, int number) {
        line_ = number;
        std::string text = Trim(raw);
        if (text.empty() || text[0] == '#')
            return true;
        words_ = SplitWords(text);
        if (!TakesText(words_)) {
            // A comment may close any other line.
            for (size_t i = 0; i < words_.size(); ++i)
                if (words_[i][0] == '#') {
                    words_.resize(i);
                    break;
                }
        }
        text_ = text;
        const std::string& key = words_[0];
        if (key == "title")
            return Title();
        if (key == "gamedir")
            return GameDir();
        if (key == "ini")
            return Ini();
        if (key == "duration")
            return Seconds("duration", 0.0, false, &scenario_.duration);
        if (key == "frametime")
            return FrameTime();
        if (key == "cvar")
            return Cvar();
        if (key == "panels")
            return Panels();
        if (key == "picture")
            return Seconds("picture", 0.0, true, &scenario_.pictureTime);
        if (key == "map")
            return Map();
        if (key == "worldkey" || key == "wall" || key == "floor" || key == "window" || key == "brush" ||
            key == "entity")
            return MapLine(key);
        if (key == "player" || key == "bot")
            return Player(key == "bot");
        if (key == "aim")
            return Aim();
        if (key == "at")
            return At();
        return Fail(line_, "unknown key '" + key +
                               "'; expected title, gamedir, ini, duration, frametime, cvar, panels, picture, map, "
                               "worldkey, wall, floor, window, brush, entity, player, bot, aim or at");
    }

    // --- values ---

    bool Count(size_t least, size_t most, const std::string& shape) {
        size_t n = words_.size() - 1;
        if (n < least || n > most)
            return Fail(line_, "expected '" + words_[0] + " " + shape + "'");
        return true;
    }

    bool Number(const std::string& word, const std::string& what, double* out) {
        errno = 0;
        char* end = nullptr;
        double value = std::strtod(word.c_str(), &end);
        if (word.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(value))
            return Fail(line_, "expected a number for " + what + ", got '" + word + "'");
        *out = value;
        return true;
    }

    bool Float(const std::string& word, const std::string& what, float* out) {
        double value = 0.0;
        if (!Number(word, what, &value))
            return false;
        if (std::fabs(value) > 1.0e6)
            return Fail(line_, "expected a number from -1000000 to 1000000 for " + what + ", got '" + word + "'");
        *out = static_cast<float>(value);
        return true;
    }

    bool Whole(const std::string& word, const std::string& what, int* out) {
        errno = 0;
        char* end = nullptr;
        long value = std::strtol(word.c_str(), &end, 10);
        if (word.empty() || *end != '\0' || errno == ERANGE || value < -1000000 || value > 1000000)
            return Fail(line_, "expected a whole number for " + what + ", got '" + word + "'");
        *out = static_cast<int>(value);
        return true;
    }

    bool Time(const std::string& word, double* out) {
        double value = 0.0;
        if (!Number(word, "the time", &value))
            return false;
        if (value < 0.0)
            return Fail(line_, "expected a time of 0 seconds or more, got '" + word + "'");
        *out = value;
        return true;
    }

    bool PlayerNumber(const std::string& word, int* out) {
        errno = 0;
        char* end = nullptr;
        long value = std::strtol(word.c_str(), &end, 10);
        if (word.empty() || *end != '\0' || errno == ERANGE || value < 1 || value > kMaxPlayers)
            return Fail(line_, "expected a player number from 1 to 32, got '" + word + "'");
        *out = static_cast<int>(value);
        return true;
    }

    // "x,y,z"
    bool Triple(const std::string& word, const std::string& what, Vector* out) {
        std::vector<std::string> parts;
        std::string part;
        std::istringstream in(word);
        while (std::getline(in, part, ','))
            parts.push_back(part);
        if (parts.size() != 3)
            return Fail(line_, "expected x,y,z for " + what + ", got '" + word + "'");
        return Float(parts[0], what + " x", &out->x) && Float(parts[1], what + " y", &out->y) &&
               Float(parts[2], what + " z", &out->z);
    }

    bool Numbers(size_t first, size_t count, const std::string& what, float* out) {
        for (size_t i = 0; i < count; ++i)
            if (!Float(words_[first + i], what, &out[i]))
                return false;
        return true;
    }

    bool SplitKeyValue(const std::string& word, KeyValue* out) {
        size_t eq = word.find('=');
        if (eq == std::string::npos || eq == 0)
            return Fail(line_, "expected key=value, got '" + word + "'");
        out->key = word.substr(0, eq);
        out->value = word.substr(eq + 1);
        return true;
    }

    bool RenderMode(const std::string& word, int* out) {
        int mode = ParseRenderMode(word);
        if (mode < 0)
            return Fail(line_, "expected a render mode (normal, color, texture, glow, alpha, additive or 0 to 5), got '" +
                                   word + "'");
        *out = mode;
        return true;
    }

    static Shape BoxOf(const float* v) {
        Shape s;
        s.mins = Vector(std::min(v[0], v[3]), std::min(v[1], v[4]), std::min(v[2], v[5]));
        s.maxs = Vector(std::max(v[0], v[3]), std::max(v[1], v[4]), std::max(v[2], v[5]));
        return s;
    }

    // --- settings ---

    bool Title() {
        scenario_.title = RestAfterWords(text_, 1);
        if (scenario_.title.empty())
            return Fail(line_, "expected 'title TEXT'");
        return true;
    }

    bool GameDir() {
        if (!Count(1, 1, "NAME"))
            return false;
        scenario_.gameDir = words_[1];
        return true;
    }

    bool Ini() {
        if (!Count(1, 2, "PATH [addons|gamedir]' or 'ini none"))
            return false;
        if (words_[1] == "none") {
            if (words_.size() != 2)
                return Fail(line_, "expected nothing after 'ini none'");
            scenario_.iniPlace = IniPlace::kNone;
            scenario_.iniPath.clear();
            return true;
        }
        scenario_.iniPlace = IniPlace::kAddons;
        if (words_.size() == 3) {
            if (words_[2] == "gamedir")
                scenario_.iniPlace = IniPlace::kGameDir;
            else if (words_[2] != "addons")
                return Fail(line_, "expected 'addons' or 'gamedir' after the INI path, got '" + words_[2] + "'");
        }
        fs::path path(words_[1]);
        if (path.is_relative())
            path = fs::path(baseDir_) / path;
        std::error_code ec;
        fs::path absolute = fs::absolute(path, ec).lexically_normal();
        std::ifstream probe(absolute, std::ios::binary);
        if (ec || !probe)
            return Fail(line_, "expected a readable INI file, cannot open '" + absolute.string() + "'");
        scenario_.iniPath = absolute.string();
        return true;
    }

    bool Seconds(const char* what, double least, bool zeroAllowed, double* out) {
        if (!Count(1, 1, "SECONDS"))
            return false;
        double value = 0.0;
        if (!Number(words_[1], std::string("the ") + what, &value))
            return false;
        if (value < least || (!zeroAllowed && value <= least))
            return Fail(line_, std::string("expected ") + (zeroAllowed ? "0 seconds or more" : "more than 0 seconds") +
                                   " for the " + what + ", got '" + words_[1] + "'");
        if (value > 3600.0)
            return Fail(line_, std::string("expected at most 3600 seconds for the ") + what + ", got '" + words_[1] + "'");
        *out = value;
        return true;
    }

    bool FrameTime() {
        if (!Count(1, 1, "SECONDS"))
            return false;
        double value = 0.0;
        if (!Number(words_[1], "the frame time", &value))
            return false;
        if (value < 0.001 || value > 0.1)
            return Fail(line_, "expected a frame time from 0.001 to 0.1 seconds, got '" + words_[1] + "'");
        scenario_.frametime = value;
        return true;
    }

    bool Cvar() {
        if (!Count(2, 2, "NAME VALUE"))
            return false;
        scenario_.cvars.push_back({words_[1], words_[2]});
        return true;
    }

    bool Panels() {
        if (words_.size() < 2)
            return Fail(line_, "expected 'panels N [N...]'");
        for (size_t i = 1; i < words_.size(); ++i) {
            int n = 0;
            if (!PlayerNumber(words_[i], &n))
                return false;
            scenario_.panels.push_back(n);
            panelLines_.push_back(line_);
        }
        return true;
    }

    // --- maps ---

    bool Map() {
        if (!Count(1, 1, "NAME"))
            return false;
        if (const MapDef* old = scenario_.FindMap(words_[1]))
            return Fail(line_, "map '" + words_[1] + "' is already defined on line " + std::to_string(old->line));
        MapDef map;
        map.name = words_[1];
        map.line = line_;
        scenario_.maps.push_back(map);
        return true;
    }

    bool MapLine(const std::string& key) {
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
            if (!RenderMode(words_[7], &s.rendermode) || !Float(words_[8], "the render amount", &s.renderamt))
                return false;
            s.line = line_;
            map.shapes.push_back(s);
            return true;
        }
        if (key == "brush") {
            float v[6];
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

    bool Player(bool bot) {
        if (words_.size() < 3)
            return Fail(line_, std::string("expected '") + words_[0] + " N NAME [team=T] [model=M] [weapon=ID] [origin=X,Y,Z]'");
        PlayerDef p;
        if (!PlayerNumber(words_[1], &p.index))
            return false;
        if (const PlayerDef* old = scenario_.FindPlayer(p.index))
            return Fail(line_, "player " + std::to_string(p.index) + " is already defined on line " +
                                   std::to_string(old->line));
        p.name = words_[2];
        p.bot = bot;
        p.line = line_;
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

    bool Aim() {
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
            if (words_.size() == 7 && words_[5] == "pitch") {
                if (!Float(words_[6], "the pitch", &key.pitch))
                    return false;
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

    // --- events ---

    bool At() {
        if (words_.size() < 3)
            return Fail(line_, "expected 'at SECONDS EVENT ...'");
        Event e;
        e.line = line_;
        if (!Time(words_[1], &e.time))
            return false;
        const std::string& what = words_[2];
        const size_t args = words_.size() - 3;
        auto needPlayer = [&](size_t extra, const std::string& shape) {
            if (args != 1 + extra)
                return Fail(line_, "expected 'at SECONDS " + what + " " + shape + "'");
            if (!PlayerNumber(words_[3], &e.player))
                return false;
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
            e.text = RestAfterWords(text_, 3);
            if (e.text.empty())
                return Fail(line_, "expected 'at SECONDS command CONSOLE_LINE'");
        } else if (what == "map") {
            if (args != 1)
                return Fail(line_, "expected 'at SECONDS map NAME'");
            e.kind = EventKind::kMap;
            e.text = words_[3];
            mapRefs_.push_back({words_[3], line_});
        } else {
            return Fail(line_, "unknown event '" + what +
                                   "'; expected say, say_team, weapon, team, model, dies, respawns, leaves, joins, "
                                   "cvar, command or map");
        }
        scenario_.events.push_back(e);
        return true;
    }

    // --- checks that need the whole file ---

    bool Finish() {
        if (scenario_.maps.empty())
            return Fail(lastLine_, "expected at least one 'map NAME' line");
        for (const auto& ref : playerRefs_)
            if (!scenario_.FindPlayer(ref.player))
                return Fail(ref.line, "expected a player defined by a 'player' or 'bot' line, got " +
                                          std::to_string(ref.player));
        for (const auto& aim : aims_) {
            PlayerDef* p = nullptr;
            for (PlayerDef& candidate : scenario_.players)
                if (candidate.index == aim.first.player)
                    p = &candidate;
            if (!p)
                return Fail(aim.first.line, "expected a player defined by a 'player' or 'bot' line, got " +
                                                std::to_string(aim.first.player));
            p->aim.push_back(aim.second);
        }
        for (PlayerDef& p : scenario_.players)
            std::stable_sort(p.aim.begin(), p.aim.end(),
                             [](const AimKey& a, const AimKey& b) { return a.time < b.time; });
        for (const auto& ref : mapRefs_)
            if (!scenario_.FindMap(ref.first))
                return Fail(ref.second, "expected a map defined by a 'map' line, got '" + ref.first + "'");
        for (size_t i = 0; i < scenario_.panels.size(); ++i) {
            const PlayerDef* p = scenario_.FindPlayer(scenario_.panels[i]);
            if (!p)
                return Fail(panelLines_[i], "expected a player defined by a 'player' line, got " +
                                                std::to_string(scenario_.panels[i]));
            if (p->bot)
                return Fail(panelLines_[i], "expected a human player for a panel (bots receive no updates), got " +
                                                std::to_string(p->index));
        }
        std::stable_sort(scenario_.events.begin(), scenario_.events.end(),
                         [](const Event& a, const Event& b) { return a.time < b.time; });
        return true;
    }

    struct Reference {
        int player;
        int line;
    };

    std::string file_;
    std::string baseDir_;
    Scenario scenario_;
    std::vector<std::string> words_;
    std::string text_;
    int line_ = 0;
    int lastLine_ = 0;
    Fault fault_{0, ""};
    std::vector<Reference> playerRefs_;
    std::vector<std::pair<Reference, AimKey>> aims_;
    std::vector<std::pair<std::string, int>> mapRefs_;
    std::vector<int> panelLines_;
};

}  // namespace

int ParseRenderMode(const std::string& word) {
    for (int i = 0; i < 6; ++i)
        if (word == kRenderModeNames[i])
            return i;
    if (word.size() == 1 && word[0] >= '0' && word[0] <= '5')
        return word[0] - '0';
    return -1;
}

const char* RenderModeName(int mode) {
    return mode >= 0 && mode < 6 ? kRenderModeNames[mode] : "unknown";
}

ParseResult ParseScenarioText(const std::string& text, const std::string& fileName, const std::string& baseDir) {
    return Parser(fileName, baseDir).Run(text);
}

ParseResult ParseScenarioFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ParseResult result;
        result.error = path + ": cannot open the scenario file";
        return result;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::error_code ec;
    fs::path base = fs::absolute(fs::path(path), ec).parent_path();
    return ParseScenarioText(text.str(), path, base.string());
}

}  // namespace sim
