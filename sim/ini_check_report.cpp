// The INI check's report on the terminal.
#include "ini_check.h"

namespace sim {

// Only formats what CheckIni gathered: nothing is computed or changed here, and r.error is not
// printed.
void PrintIniCheck(std::ostream& out, const IniCheckReport& r) {
    out << "Emberline INI check of '" << r.file << "' for the game folder '" << r.gameDir << "'\n";
    out << "  plug-in: " << r.pluginPath << "\n";
    for (const std::string& line : r.configLines)
        out << "  " << line << "\n";
    // CheckSections sets the line only when the store selected the section, and lines count from
    // 1, so 0 can stand for a missing one.
    if (r.sectionLine > 0) {
        out << "Section: [" << r.section << "] (line " << r.sectionLine << ") is read for '" << r.gameDir << "'.\n";
    } else {
        out << "Section: [" << r.section << "] is missing: the plug-in reads nothing for '" << r.gameDir
            << "', so no weapon has a laser.\n";
    }
    if (!r.otherSections.empty()) {
        out << "  Not read for '" << r.gameDir << "':";
        for (size_t i = 0; i < r.otherSections.size(); ++i)
            out << (i == 0 ? " " : ", ") << r.otherSections[i];
        out << "\n";
    }

    out << "Weapons with a laser, as emberline_show_ini shows them:\n";
    // RunPlugin has stripped each row's line end, so the one added here leaves no blank lines.
    for (const std::string& row : r.weaponRows)
        out << "  " << row << "\n";
    // The header row is not counted: a table of one row gives 0 lasers, and "(none)" follows the
    // header.
    if (r.lasers == 0)
        out << "  (none)\n";

    out << "Lines the plug-in ignores or falls back on:\n";
    for (const IniFinding& f : r.findings) {
        if (f.line > 0)
            out << "  line " << f.line << ": " << f.text << "\n";
        else
            out << "  " << f.text << "\n";
    }
    if (r.findings.empty())
        out << "  (none)\n";
    if (!r.beams.empty()) {
        out << "Beams a client would hardly see or get wrapped:\n";
        for (const IniFinding& b : r.beams)
            out << "  line " << b.line << ": " << b.text << "\n";
    }
    if (!r.sprites.empty()) {
        out << "Sprites the plug-in precaches:\n";
        for (const std::string& line : r.sprites)
            out << "  " << line << "\n";
    }
    for (const std::string& fault : r.faults)
        out << "Fault: " << fault << "\n";

    // Codes 1 and 2 get no result line. CheckIni tests faults before lasers, so a run with both
    // troubles ends with code 3.
    if (r.exitCode == 0)
        out << "Result: " << r.lasers << (r.lasers == 1 ? " weapon has" : " weapons have") << " a laser.\n";
    else if (r.exitCode == 4)
        out << "Result: no weapon has a laser for '" << r.gameDir << "'.\n";
    else if (r.exitCode == 3)
        out << "Result: the simulated server recorded faults of the plug-in.\n";
}

}  // namespace sim
