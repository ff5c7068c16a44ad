// emberline-sim: the plug-in inside the simulated server on a scenario.
#include <cmath>
#include <filesystem>
#include <iostream>

#include "ini_check.h"
#include "options.h"
#include "plugin_choice.h"
#include "progress.h"
#include "report.h"
#include "scenario_parser.h"
#include "scenario_runner.h"
#include "svg_writer.h"

namespace {

namespace fs = std::filesystem;

// The shipped default, found in the source tree this program was built
// from, or in ./scenarios when the program has moved.
std::string DefaultScenario() {
    const std::string inTree = std::string(EMBERLINE_SOURCE_DIR) + "/scenarios/cs_glass_match.scn";
    std::error_code ec;
    // With the error_code overload, a path that can't be examined counts as absent instead of
    // throwing, so the relative path below is returned.
    if (fs::exists(inTree, ec))
        return inTree;
    return "scenarios/cs_glass_match.scn";
}

// An install or a bundle keeps the plug-in in addons/emberline/dlls, beside
// the tools folder that holds this program; a build tree has the library
// this build made. The static Linux copy runs the plug-in built into it.
std::string DefaultPlugin(const char* argv0) {
#ifdef EMBERLINE_SIM_BUILT_IN_PLUGIN
    (void)argv0;
    return sim::kBuiltInPlugin;
#else
#  ifdef _WIN32
    const char* name = "emberline_mm.dll";
#  else
    const char* name = "emberline_mm_i386.so";
#  endif
    std::error_code ec;
    // Where /proc exists, the link names the running binary even when argv[0] is a bare name found
    // through PATH. Elsewhere the read fails and argv[0] is resolved against the current folder.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty())
        self = fs::absolute(argv0, ec);
    // The first parent_path drops the program's name, the second its folder:
    // /x/emberline/tools/emberline-sim leads to /x/emberline/dlls.
    const fs::path beside = self.parent_path().parent_path() / "dlls" / name;
    if (!self.empty() && fs::exists(beside, ec))
        return beside.string();
    return EMBERLINE_PLUGIN_PATH;
#endif
}

// Log lines and second rows share the terminal with the progress display, so each is preceded by
// Clear(). Otherwise the text would mix with what the display last drew.
class TerminalListener : public sim::RunListener {
public:
    TerminalListener(bool quiet, sim::Progress& progress) : quiet_(quiet), progress_(progress) {}
    void OnLog(double time, const std::string& text) override {
        if (quiet_)
            return;
        progress_.Clear();
        sim::PrintLogLine(std::cout, time, text);
    }
    void OnSecond(const sim::SecondRow& row) override {
        if (quiet_)
            return;
        progress_.Clear();
        sim::PrintSecond(std::cout, row);
    }
    // Needs no quiet_ test: main already passes the progress object a false flag for a quiet run.
    void OnFrame(long frame, long total) override { progress_.Update(frame, total); }

private:
    bool quiet_;
    // Held by reference, so the progress object must outlive the listener; main declares it first.
    sim::Progress& progress_;
};

}  // namespace

int main(int argc, char** argv) {
    sim::OptionsResult parsed = sim::ParseOptions(argc, argv);
    if (!parsed.ok) {
        std::cerr << "emberline-sim: " << parsed.error << "\n" << sim::UsageText();
        return 1;
    }
    const sim::Options& o = parsed.options;
    if (o.help) {
        std::cout << sim::UsageText();
        return 0;
    }
    const std::string plugin = o.plugin.empty() ? DefaultPlugin(argv[0]) : o.plugin;
    // The INI check returns before any scenario is looked up or parsed, so it works without one.
    if (!o.checkIni.empty()) {
        const sim::IniCheckReport report = sim::CheckIni({o.checkIni, o.game, plugin});
        if (!report.error.empty()) {
            std::cerr << "emberline-sim: " << report.error << "\n";
            return report.exitCode;
        }
        sim::PrintIniCheck(std::cout, report);
        return report.exitCode;
    }
    const std::string scenarioPath = o.scenario.empty() ? DefaultScenario() : o.scenario;
    sim::ParseResult scenario = sim::ParseScenarioFile(scenarioPath);
    if (!scenario.ok) {
        std::cerr << scenario.error << "\n";
        return 1;
    }

    sim::RunOptions run;
    run.pluginPath = plugin;
    run.iniOverride = o.ini;
    run.frames = o.frames;
    // A negative o.frames means the length comes from the scenario. Rounding matters because the
    // division can land just below a whole number: 2999.9999 gives 3000, where a cast would give
    // 2999. This count only feeds the header; the runner receives o.frames unchanged.
    const long frames = o.frames >= 0 ? o.frames : std::lround(scenario.scenario.duration / scenario.scenario.frametime);

    if (!o.quiet)
        sim::PrintHeader(std::cout, scenario.scenario, run.pluginPath, frames);
    sim::Progress progress(std::cout, !o.quiet && sim::StdoutIsTerminal());
    TerminalListener listener(o.quiet, progress);
    sim::RunResult result = sim::RunScenario(scenario.scenario, run, &listener);
    progress.Clear();
    if (!result.error.empty()) {
        std::cerr << "emberline-sim: " << result.error << "\n";
        // An error must never end in success, so an exit code left at 0 becomes 2.
        return result.exitCode ? result.exitCode : 2;
    }
    sim::PrintSummary(std::cout, result, scenario.scenario.frametime);

    std::error_code ec;
    const std::string svgPath = fs::absolute(o.svg, ec).lexically_normal().string();
    // A run without a frame is no failure here: the run's own exit code still stands.
    if (!result.picture.taken) {
        std::cout << "No picture: the run had no frame.\n";
    } else {
        std::string error = sim::WriteSvg(result.picture, svgPath);
        if (!error.empty()) {
            std::cerr << "emberline-sim: " << error << "\n";
            // A failed picture write replaces the run's exit code, though the summary is already
            // printed.
            return 2;
        }
        std::cout << "Picture (t = " << result.picture.time << " s): " << svgPath << "\n";
    }
    return result.exitCode;
}
