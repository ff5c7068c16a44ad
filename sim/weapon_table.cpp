/*
 * Turns the plug-in's console output back into table rows: run the command, cut out the log lines
 * it added, scan each into a row or drop it.
 */
#include "weapon_table.h"

#include <cstdio>

namespace sim {

std::vector<WeaponRow> ParseWeaponRows(const std::vector<std::string>& lines) {
    std::vector<WeaponRow> rows;
    for (const std::string& line : lines) {
        WeaponRow r;
        char rest = 0;
        // Nine numbers and nothing after them but the line end.
        if (std::sscanf(line.c_str(), "%d %d %d %d %d %d %d %d %d %c", &r.id, &r.red, &r.green, &r.blue,
                        &r.offsetRight, &r.offsetUp, &r.offsetForward, &r.width, &r.attachment, &rest) == 9)
            rows.push_back(r);
    }
    return rows;
}

std::vector<WeaponRow> ReadWeaponTable(host::Server& server) {
    const std::vector<std::string>& console = server.logs().metamod(host::LogChannel::kConsole);
    // console is a reference, so it also shows lines logged later; with 12 lines before the
    // command, its output starts at index 12.
    const size_t before = console.size();
    server.Command("emberline_show_ini");
    return ParseWeaponRows(std::vector<std::string>(console.begin() + static_cast<long>(before), console.end()));
}

}  // namespace sim
