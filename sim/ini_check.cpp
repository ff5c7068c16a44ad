// The INI check's run: the plug-in in the simulated server with the file in
// place, then the plug-in's loader in this program with a listener.
#include "ini_check.h"

#include <filesystem>
#include <sstream>

#include "file_text.h"
#include "map_layout.h"
#include "plugin_choice.h"
#include "server.h"
#include "server_folder.h"

namespace sim {

namespace {

namespace fs = std::filesystem;

// Where an admin's INI is read first; the check puts the file there.
constexpr const char* kIniPlace = "addons/emberline/emberline_mm.ini";

std::string WithoutLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

void Heard(void* context, const char* key, int part, IniKeyUse use, int32_t value) {
    IniCheckInput& input = *static_cast<IniCheckInput*>(context);
    auto found = input.heard.find(key);
    if (found == input.heard.end()) {
        input.asked.push_back(key);
        found = input.heard.emplace(key, HeardKey()).first;
    }
    HeardKey& heard = found->second;
    if (part < 0) {
        heard.use = use;
        heard.value = value;
    } else if (part < 3) {
        heard.hasParts = true;
        heard.partUse[part] = use;
        heard.partValue[part] = value;
    }
}

// The plug-in's side: load, map start (which reads the INI), the weapon table.
bool RunPlugin(const std::string& pluginPath, IniCheckInput& input, IniCheckReport& report) {
    const PluginRun plugin(pluginPath);
    host::Server server(host::ServerOptions().GameDir(report.gameDir));
    if (!plugin.Load(server)) {
        report.exitCode = 2;
        report.error = "the plug-in did not load from '" + pluginPath + "': " + server.load_error();
        return false;
    }
    server.LoadMap(host::MapLayout("emberline_check"));
    std::string alerts;
    for (const std::string& piece : server.logs().all_alerts())
        alerts += piece;
    std::istringstream lines(alerts);
    for (std::string line; std::getline(lines, line);)
        if (line.find("Loading emberline config") != std::string::npos)
            report.configLines.push_back(line);

    server.logs().Clear();
    server.Command("emberline_show_ini");
    const std::vector<std::string>& console = server.logs().metamod(host::LogChannel::kConsole);
    // Between "Currently loaded weapon data:" and "--EOL--": the header, then
    // one row per weapon with a laser.
    for (size_t i = 1; i + 1 < console.size(); ++i)
        report.weaponRows.push_back(WithoutLineEnd(console[i]));
    report.lasers = report.weaponRows.empty() ? 0 : static_cast<int>(report.weaponRows.size()) - 1;
    input.weapons = ParseWeaponRows(console);
    input.beamSize = server.cvars().GetFloat("emberline_beamsize");

    report.faults = PluginFaults(server);
    return true;
}

// The loader's side, on the same file: what it looks up and what it makes of
// it, then the check steps.
bool ReadWithListener(const std::string& path, IniCheckInput& input, IniCheckReport& report) {
    IniStore* store = IniOpen(path.c_str(), "r", kIniCommentMarker);
    if (!store) {
        report.exitCode = 2;
        report.error = "the INI store could not open the copy of the file in the server folder";
        return false;
    }
    input.store = store;
    if (IniSelectSection(store, input.section.c_str()) == 0) {
        input.read = store->currentSection;
        const IniKeyListener listener{&Heard, &input};
        ReadWeaponSection(store, input.profiles, &listener);
    }
    AddIniFindings(input, report);
    input.store = nullptr;
    input.read = nullptr;
    IniClose(store);
    return true;
}

}  // namespace

IniCheckReport CheckIni(const IniCheckOptions& options) {
    IniCheckReport report;
    report.file = options.iniPath;
    report.gameDir = GameFolderName(options.gameDir);
    if (report.gameDir.empty()) {
        report.exitCode = 1;
        report.error = "expected a game folder after --game, got '" + options.gameDir + "'";
        return report;
    }
    IniCheckInput input;
    input.gameDirPath = options.gameDir;
    input.gameDir = report.gameDir;
    input.section = WeaponSectionFor(report.gameDir.c_str());
    report.section = input.section;
    if (!ReadFileText(options.iniPath, &input.text)) {
        report.exitCode = 2;
        report.error = "cannot read the INI file '" + options.iniPath + "'";
        return report;
    }

    // Looked for before the server folder becomes the working directory.
    report.sprites = SpriteReport(options.gameDir);

    // The server folder becomes the working directory.
    const std::string pluginPath = AbsolutePluginPath(options.pluginPath);
    report.pluginPath = pluginPath;
    host::ServerFolder folder(report.gameDir);
    if (!folder.ok() || !folder.Write(kIniPlace, input.text)) {
        report.exitCode = 2;
        report.error = "cannot make a temporary server folder with the INI in it";
        return report;
    }
    if (!RunPlugin(pluginPath, input, report) || !ReadWithListener(folder.GamePath(kIniPlace), input, report))
        return report;

    if (!report.faults.empty())
        report.exitCode = 3;
    else if (report.sectionLine == 0 || report.lasers == 0)
        report.exitCode = 4;
    return report;
}

}  // namespace sim
