// The frame loop of a run and what is counted after each frame.
#include "scenario_runner.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "file_text.h"
#include "plugin_choice.h"
#include "scenario_run.h"
#include "server_folder.h"

namespace sim {

namespace {

// The picture's dot trails reach this far back.
constexpr double kTrailSeconds = 1.5;
// The spacing of trail samples in simulated seconds. CountFrame turns it into whole frames: at a
// frame time of 0.01 every 5th frame is sampled.
constexpr double kTrailStep = 0.05;
// Times within this of a whole second or an event's time count as on it.
constexpr double kTimeSlack = 1e-6;

}  // namespace

// The scenario is held by reference, and the player states point into its player list, so it must
// outlive the run. The options are copied because Run rewrites their paths.
ScenarioRun::ScenarioRun(const Scenario& scenario, const RunOptions& options, RunListener* listener)
    : scenario_(scenario), options_(options), listener_(listener) {}

// Humans who take part in this frame's counts: joined, connected and in the server. Sorting gives
// the rows a fixed order whatever the order in the scenario.
std::vector<int> ScenarioRun::Viewers() {
    std::vector<int> viewers;
    for (const PlayerState& p : players_) {
        const int i = p.def->index;
        if (p.joined && !p.def->bot && server_->IsConnected(i) && server_->engine().client(i).inServer)
            viewers.push_back(i);
    }
    std::sort(viewers.begin(), viewers.end());
    return viewers;
}

// With no 'panels' line every human gets a panel, in file order. The result can include players
// who have not joined, so callers check for that.
std::vector<int> ScenarioRun::PanelViewers() {
    std::vector<int> chosen = scenario_.panels;
    if (chosen.empty())
        for (const PlayerDef& d : scenario_.players)
            if (!d.bot)
                chosen.push_back(d.index);
    return chosen;
}

RunResult ScenarioRun::Run() {
    // The server folder becomes the working directory: paths given relative
    // to the caller's must be fixed first.
    std::error_code ec;
    // Both paths are made absolute while the caller's directory is still the current one; the
    // folder created next changes it.
    options_.pluginPath = AbsolutePluginPath(options_.pluginPath);
    if (!options_.iniOverride.empty() && std::filesystem::path(options_.iniOverride).is_relative())
        options_.iniOverride = std::filesystem::absolute(options_.iniOverride, ec).string();

    // Made first and so undone last: the server works inside it.
    host::ServerFolder folder(scenario_.gameDir);
    if (!folder.ok()) {
        result_.exitCode = 2;
        result_.error = "cannot make a temporary server folder";
        return result_;
    }
    const std::string iniSource = options_.iniOverride.empty() ? scenario_.iniPath : options_.iniOverride;
    // An override is used even when the scenario says 'ini none'. The scenario still picks the
    // place, and anything but kGameDir, kNone included, puts the file in the addons folder.
    if (scenario_.iniPlace != IniPlace::kNone || !options_.iniOverride.empty()) {
        std::string text;
        if (!ReadFileText(iniSource, &text)) {
            result_.exitCode = 2;
            result_.error = "cannot read the INI file '" + iniSource + "'";
            return result_;
        }
        const char* place = scenario_.iniPlace == IniPlace::kGameDir ? "emberline_mm.ini"
                                                                     : "addons/emberline/emberline_mm.ini";
        if (!folder.Write(place, text)) {
            result_.exitCode = 2;
            result_.error = std::string("cannot write ") + place + " in the server folder";
            return result_;
        }
    }

    const PluginRun plugin(options_.pluginPath);
    host::Server server(host::ServerOptions()
                            .GameDir(scenario_.gameDir)
                            .FrameTime(static_cast<float>(scenario_.frametime)));
    // The helper methods reach the server through this pointer, so it is set before the first of
    // them runs. It points at a local and is cleared on the way out.
    server_ = &server;
    // A long run would keep every hook call; the counts are enough.
    server.hooks().set_recording(false);
    if (!plugin.Load(server)) {
        result_.exitCode = 2;
        result_.error = "the plug-in did not load from '" + options_.pluginPath + "': " + server.load_error();
        server_ = nullptr;
        return result_;
    }
    DrainOutput();
    // Set before the first map loads, so the cvars already hold their values when it starts.
    for (const KeyValue& cvar : scenario_.cvars)
        SetCvar(cvar.key, cvar.value);

    // The whole list is built before any map load or join, so references to its elements are not
    // upset by later growth.
    for (const PlayerDef& d : scenario_.players) {
        PlayerState p;
        p.def = &d;
        p.weapon = d.weapon;
        p.team = d.team;
        p.model = d.model;
        players_.push_back(p);
    }
    LoadMap(scenario_.maps.front());
    for (PlayerState& p : players_)
        JoinPlayer(p);
    // A resend asked for during the load and the joins is dropped here, so it does not carry over
    // into the first frame.
    resendWeapons_ = false;

    const double ft = scenario_.frametime;
    // Rounded because the division can land just under a whole number: 0.3 / 0.1 is slightly less
    // than 3 and would be cut to 2 frames. A `frames` option of 0 is honoured and runs none; only
    // a negative one falls back to the duration.
    const long total = options_.frames >= 0 ? options_.frames : std::lround(scenario_.duration / ft);
    long pictureFrame = total;
    // Picks the first frame that ends at or after the picture time: 0.25 s at a frame time of 0.1
    // gives frame 3, which ends at 0.3. Time 0 becomes frame 1 and a time past the end becomes the
    // last frame. The upper bound is at least 1, since clamp needs its bounds in order. Without a
    // picture time the last frame is used.
    if (scenario_.pictureTime >= 0.0)
        pictureFrame = std::clamp(static_cast<long>(std::ceil(scenario_.pictureTime / ft - kTimeSlack)), 1L,
                                  std::max(total, 1L));
    size_t nextEvent = 0;
    for (frame_ = 1; frame_ <= total; ++frame_) {
        // Multiplied out from the frame number instead of added up, so rounding errors do not grow
        // over a long run.
        now_ = (frame_ - 1) * ft;
        // An event is applied before the first frame that starts at or after its time: at a frame
        // time of 0.1, one at 0.25 waits for the frame starting at 0.3. An event later than the
        // start of the last frame is not applied.
        while (nextEvent < scenario_.events.size() && scenario_.events[nextEvent].time <= now_ + kTimeSlack)
            Apply(scenario_.events[nextEvent++]);
        PoseAll(now_);
        server.RunFrame();
        // Held back until the server has run its frame, then cleared so that one request causes
        // one resend.
        if (resendWeapons_) {
            ResendWeapons();
            resendWeapons_ = false;
        }
        DrainOutput();
        const double end = frame_ * ft;
        // True when the frame crosses a whole second: at 0.01, frame 100 goes from 0.99 to 1.0.
        // The last frame also counts, so a run of 2.5 s still gets a row for its final half
        // second.
        const bool secondEnds =
            std::floor(end + kTimeSlack) > std::floor(now_ + kTimeSlack) || frame_ == total;
        // From here on the time is the frame's end, which is what the rows, trails and picture are
        // stamped with.
        now_ = end;
        CountFrame(secondEnds, frame_ == pictureFrame);
        if (listener_)
            listener_->OnFrame(frame_, total);
    }
    result_.frames = total;
    result_.time = total * ft;
    // Reads the faults from the server, so it has to come before the pointer is cleared.
    CollectFaults();
    server_ = nullptr;
    return result_;
}

void ScenarioRun::CountFrame(bool secondEnds, bool takePicture) {
    // Scanned once per frame; the same list then serves the counts, the trails and the picture, so
    // they agree with each other.
    const std::vector<LaserEntity> lasers = owners_.Scan(*server_);
    SecondRow row;
    for (int viewer : Viewers()) {
        PlayerState* p = StateOf(viewer);
        const ViewerCounts counts = CountForViewer(*server_, viewer, lasers, p->toggledOff, nullptr);
        // Totals sit in a vector in order of first appearance; the map finds a viewer's entry
        // again in later frames.
        auto at = totalIndex_.find(viewer);
        if (at == totalIndex_.end()) {
            at = totalIndex_.emplace(viewer, result_.totals.size()).first;
            result_.totals.push_back(ViewerTotal());
            result_.totals.back().viewer = viewer;
            result_.totals.back().name = p->def->name;
        }
        ViewerTotal& total = result_.totals[at->second];
        ++total.frames;
        total.sums += counts;
        const int laserBits = server_->client_bytes(viewer).lasers;
        total.laserBits += laserBits;
        long& secondBits = secondBits_[viewer];
        secondBits += laserBits;
        if (secondEnds) {
            ViewerRow r;
            r.viewer = viewer;
            r.name = p->def->name;
            // Being dead hides the hidebeam state when both apply.
            r.state = !p->alive ? "dead" : p->toggledOff ? "hidebeam" : "";
            // The counts are those of this one frame, while the bytes cover every frame added up
            // since the viewer's last row.
            r.counts = counts;
            r.laserBytes = secondBits / 8.0;
            secondBits = 0;
            row.viewers.push_back(r);
        }
    }
    // The lower bound of 1 keeps the modulus below from dividing by zero when the frame time is
    // much longer than the step.
    const long trailEvery = std::max(1L, std::lround(kTrailStep / scenario_.frametime));
    // Comes before TakePicture so that a sample due in this frame is still in the picture. Once
    // the picture is taken, nothing reads the trails and recording stops.
    if (!result_.picture.taken && frame_ % trailEvery == 0)
        RecordTrail(lasers);
    if (takePicture)
        TakePicture(lasers);
    if (secondEnds) {
        row.time = now_;
        // Rounded up, so 1.0 gives second 1 and a run ending at 2.5 labels its last row 3. The
        // slack keeps a time a hair over 1.0 from becoming 2.
        row.second = static_cast<int>(std::ceil(now_ - kTimeSlack));
        row.map = mapName_;
        row.lasers = static_cast<int>(lasers.size());
        result_.seconds.push_back(row);
        if (listener_)
            listener_->OnSecond(row);
    }
}

// Panel 0 collects the dots that exist on the server, the other panels only those their viewer
// receives, so a dot held back from a viewer leaves a gap in that trail.
void ScenarioRun::RecordTrail(const std::vector<LaserEntity>& lasers) {
    auto keep = [&](int panel, const Laser& l) {
        if (l.kind != LaserKind::kDot)
            return;
        trails_[panel].push_back({now_, TrailPoint{l.start, l.red, l.green, l.blue}});
    };
    for (const LaserEntity& e : lasers)
        keep(0, e.laser);
    for (int viewer : PanelViewers()) {
        PlayerState* p = StateOf(viewer);
        if (!p || !p->joined)
            continue;
        std::vector<Laser> received;
        CountForViewer(*server_, viewer, lasers, p->toggledOff, &received);
        for (const Laser& l : received)
            keep(viewer, l);
    }
    // Trims every trail, including those of viewers who added nothing this time, so old points do
    // not linger and the lists stay short.
    for (auto& entry : trails_) {
        auto& points = entry.second;
        points.erase(std::remove_if(points.begin(), points.end(),
                                    [&](const auto& t) { return t.first < now_ - kTrailSeconds; }),
                     points.end());
    }
}

// Copies all it needs into the result, because the picture outlives the server.
void ScenarioRun::TakePicture(const std::vector<LaserEntity>& lasers) {
    Picture& pic = result_.picture;
    pic.taken = true;
    pic.time = now_;
    pic.title = scenario_.title;
    pic.gameDir = scenario_.gameDir;
    pic.map = mapName_;
    // On a map that is not found the picture simply has no shapes.
    if (const MapDef* map = scenario_.FindMap(mapName_))
        pic.shapes = map->shapes;
    for (const PlayerState& p : players_) {
        if (!p.joined)
            continue;
        host::Player player = server_->Player(p.def->index);
        PicturePlayer pp;
        pp.index = p.def->index;
        pp.name = p.def->name;
        pp.bot = p.def->bot;
        pp.alive = p.alive;
        pp.team = p.team;
        pp.model = p.model;
        pp.eye = player.Eye();
        pp.yaw = player.vars().v_angle.y;
        pic.players.push_back(pp);
    }
    auto trailOf = [&](int panel) {
        std::vector<TrailPoint> points;
        for (const auto& t : trails_[panel])
            points.push_back(t.second);
        return points;
    };
    PicturePanel all;
    all.viewer = 0;
    all.title = "The server: every beam and dot";
    for (const LaserEntity& e : lasers)
        all.lasers.push_back(e.laser);
    all.trail = trailOf(0);
    pic.panels.push_back(all);
    for (int viewer : PanelViewers()) {
        PlayerState* p = StateOf(viewer);
        if (!p || !p->joined)
            continue;
        PicturePanel panel;
        panel.viewer = viewer;
        panel.title = "What " + p->def->name + " (" + std::to_string(viewer) + ") receives";
        // One call fills both the counts and the drawn lasers, so the figures of a panel match
        // what it shows.
        panel.counts = CountForViewer(*server_, viewer, lasers, p->toggledOff, &panel.lasers);
        panel.trail = trailOf(viewer);
        pic.panels.push_back(panel);
    }
}

// Reached only after a complete run, so code 3 does not overwrite the 2 of a failed start, and the
// counts and picture remain in the result.
void ScenarioRun::CollectFaults() {
    result_.faults = PluginFaults(*server_);
    if (!result_.faults.empty())
        result_.exitCode = 3;
}

// A fresh object for each call, since totals, trails and player states build up in the members
// during a run.
RunResult RunScenario(const Scenario& scenario, const RunOptions& options, RunListener* listener) {
    return ScenarioRun(scenario, options, listener).Run();
}

}  // namespace sim
