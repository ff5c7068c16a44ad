// emberline_costs: what the lasers cost the standard Counter-Strike server in
// bytes to every client and in engine and game work per frame, over three
// stretches of play; the table emberline_bench ends with, without the
// instruction count of the packing hook. Quick: a few seconds.
#include <cstdio>

#include "server_costs.h"

int main() {
    std::string error;
    if (!bench::PrintServerCosts(-1.0, &error)) {
        std::fprintf(stderr, "emberline_costs: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
