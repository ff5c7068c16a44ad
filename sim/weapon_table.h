// The weapon table the plug-in has loaded, read the way an admin reads it:
// from the rows its "emberline_show_ini" prints on the server console. The
// plug-in stays a black box; what it would use is what it says it uses.
//   for (const sim::WeaponRow& row : sim::ReadWeaponTable(server)) ...
#pragma once

#include <string>
#include <vector>

#include "server.h"

namespace sim {

struct WeaponRow {
    int id = 0;
    int red = 0, green = 0, blue = 0;
    int offsetRight = 0, offsetUp = 0, offsetForward = 0;
    int width = 0;
    int attachment = -1;
};

// The rows of the table's console lines (the title, the header and
// "--EOL--" are no rows).
std::vector<WeaponRow> ParseWeaponRows(const std::vector<std::string>& lines);

// Runs "emberline_show_ini" on the server and reads the rows it printed.
// The lines stay in the server's log; a caller that shows the log skips them.
std::vector<WeaponRow> ReadWeaponTable(host::Server& server);

}  // namespace sim
