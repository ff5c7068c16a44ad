// emberline-sim --check-ini: an emberline_mm.ini as the plug-in will use it
// for one game folder. The plug-in loads the file inside the simulated server
// and shows its weapons (emberline_show_ini); the plug-in's own loader reads
// the file once more in this program with a listener, which tells what it
// made of every key it looked up, and each check step turns that into report
// lines with the line number and the reason.
//   sim::IniCheckOptions options{"cstrike/addons/emberline/emberline_mm.ini", "/srv/hlds/cstrike", plugin};
//   sim::IniCheckReport report = sim::CheckIni(options);
//   sim::PrintIniCheck(std::cout, report);
//   return report.exitCode;
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "config/ini_records.h"
#include "config/weapon_profiles.h"
#include "weapon_table.h"

namespace sim {

struct IniCheckOptions {
    std::string iniPath;
    std::string gameDir;     // the mod folder: a name ("cstrike") or its path ("/srv/hlds/cstrike")
    std::string pluginPath;
};

// One line of the report: something the plug-in ignores, falls back on, or
// that an admin should know. `line` is the file's line (from 1), 0 for the
// file as a whole.
struct IniFinding {
    int line = 0;
    std::string text;
};

struct IniCheckReport {
    // 0 the section is read and some weapon has a laser; 2 the file, the
    // server folder or the plug-in failed; 3 the host recorded faults of the
    // plug-in; 4 the section is missing or no weapon has a laser.
    int exitCode = 0;
    std::string error;
    std::string file;
    std::string pluginPath;
    std::string gameDir;  // the folder's name, as the engine gives it to the plug-in
    std::string section;  // the section the plug-in reads for it
    int sectionLine = 0;  // its header's line; 0 when the file has no such section
    std::vector<std::string> otherSections;  // "[tfc] (line 170)": read for other folders only
    std::vector<std::string> configLines;    // the plug-in's "Loading ... Successed!" lines
    std::vector<std::string> weaponRows;     // emberline_show_ini's table, header first
    int lasers = 0;                          // weapons with a laser
    std::vector<IniFinding> findings;        // by line
    // Weapons whose beam a client would draw thinner than half a unit, or
    // whose scale would wrap, at the server's emberline_beamsize.
    std::vector<IniFinding> beams;
    // The two sprites the plug-in precaches: where each is found under the
    // game folder (or the base game's valve/ beside it), or that it is missing.
    std::vector<std::string> sprites;
    std::vector<std::string> faults;
};

// What the loader made of one key it looked up (see IniKeyListener).
struct HeardKey {
    IniKeyUse use = IniKeyUse::kMissing;  // of the whole value; a colour that is present has parts instead
    int32_t value = 0;
    bool hasParts = false;
    IniKeyUse partUse[3] = {IniKeyUse::kMissing, IniKeyUse::kMissing, IniKeyUse::kMissing};
    int32_t partValue[3] = {0, 0, 0};
};

// Everything a check step may look at.
struct IniCheckInput {
    std::string text;         // the file as it is on disk
    std::string gameDirPath;  // as given on the command line
    std::string gameDir;      // its last part
    std::string section;
    const IniStore* store = nullptr;         // the file, as the plug-in's store indexes it
    const IniSection* read = nullptr;        // the section the plug-in reads; null when missing
    std::vector<std::string> asked;          // every key the loader looked up, in its order
    std::map<std::string, HeardKey> heard;   // and what it made of each
    WeaponProfile profiles[kWeaponProfileCount] = {};  // what the load gave
    std::vector<WeaponRow> weapons;          // the plug-in's own table (emberline_show_ini)
    float beamSize = 1.0f;                   // emberline_beamsize as the server holds it
};

// A check step adds report lines; the steps are listed in ini_findings.cpp.
using IniCheckStep = void (*)(const IniCheckInput& input, IniCheckReport& report);
void AddIniFindings(const IniCheckInput& input, IniCheckReport& report);

// The file's line (from 1) that holds the byte at `offset`.
int LineOfOffset(const std::string& text, uint32_t offset);
// The line of the header of section `name`, 0 when none is found.
int SectionHeaderLine(const std::string& text, const std::string& name);
// Where each precached sprite is found for the game folder at `gameDirPath`.
std::vector<std::string> SpriteReport(const std::string& gameDirPath);
// The game folder's name from a name or a path ("/srv/hlds/cstrike/" gives "cstrike").
std::string GameFolderName(const std::string& gameDir);

IniCheckReport CheckIni(const IniCheckOptions& options);
void PrintIniCheck(std::ostream& out, const IniCheckReport& report);

}  // namespace sim
