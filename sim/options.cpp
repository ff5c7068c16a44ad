/*
 * Turns the command line into an OptionsResult and supplies the help text, without printing or
 * opening anything itself. One pass reads the arguments from left to right, and the first bad one
 * ends it with an error while ok is still false. Rules between options are tested after the loop,
 * so their order on the command line does not matter. Callers must look at ok before they use the
 * options, as a failed parse returns them half filled.
 */
#include "options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace sim {

std::string UsageText() {
    return "usage: emberline-sim [options] [SCENARIO]\n"
           "       emberline-sim --check-ini FILE --game DIR [--plugin PATH]\n"
           "Runs the Emberline plug-in inside the simulated server on a scenario (by default\n"
           "scenarios/cs_glass_match.scn) and prints, per simulated second, what each player\n"
           "received of the lasers; ends with a summary and writes an SVG picture.\n"
           "With --check-ini, loads the INI FILE through the plug-in for the game folder DIR (a\n"
           "name such as cstrike, or the folder's path) and prints what the plug-in will use: the\n"
           "section it reads, each weapon with a laser, and every line it ignores or falls back on.\n"
           "\n"
           "  --check-ini FILE  check this emberline_mm.ini (needs --game)\n"
           "  --game DIR        the game folder the INI is checked for\n"
           "  --plugin PATH   the plug-in library to load (default: ../dlls/ beside this program's\n"
           "                  folder when it is there, else the one this build made)\n"
           "  --ini PATH      use this emberline_mm.ini instead of the scenario's\n"
           "  --svg PATH      where the picture goes (default: ./emberline-sim.svg)\n"
           "  --frames N      run N frames instead of the scenario's duration\n"
           "  --quiet         print only the summary and the picture's path\n"
           "  --help          this text\n"
           "\n"
           "Exit status: 0 ran; 1 bad command line or scenario; 2 the plug-in, the server folder or\n"
           "the picture failed; 3 the host recorded faults of the plug-in (listed in the summary);\n"
           "4 (--check-ini) the game folder's section is missing or no weapon has a laser.\n";
}

OptionsResult ParseOptions(int argc, const char* const* argv) {
    OptionsResult result;
    Options& o = result.options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i onto the next argument, so the loop does not read the value again as an option.
        // The value may begin with a dash: "--frames -5" reaches the range test below and is
        // refused there. At the end of the line it sets the error, and the caller has only to
        // return.
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) {
                result.error = "expected a value after " + arg;
                return false;
            }
            *out = argv[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--quiet" || arg == "-q") {
            o.quiet = true;
        } else if (arg == "--plugin") {
            if (!value(&o.plugin))
                return result;
        } else if (arg == "--ini") {
            if (!value(&o.ini))
                return result;
        } else if (arg == "--check-ini") {
            if (!value(&o.checkIni))
                return result;
        } else if (arg == "--game") {
            if (!value(&o.game))
                return result;
        } else if (arg == "--svg") {
            if (!value(&o.svg))
                return result;
        } else if (arg == "--frames") {
            std::string text;
            if (!value(&text))
                return result;
            // strtol sets errno on overflow but does not clear it on success, so an older ERANGE
            // would otherwise refuse a good number.
            errno = 0;
            char* end = nullptr;
            long n = std::strtol(text.c_str(), &end, 10);
            // Empty text needs its own test, because strtol then leaves end on the terminating
            // zero, just as after a full number. "12x" stops at the x and is refused. 0 is
            // accepted and is distinct from the default -1, which means the scenario's duration.
            if (text.empty() || *end != '\0' || errno == ERANGE || n < 0 || n > 100000000) {
                result.error = "expected a number of frames from 0 to 100000000 after --frames, got '" + text + "'";
                return result;
            }
            o.frames = n;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // This branch must follow the known options, or it would catch them too. A lone "-" is
            // too short for it and is taken as the scenario's name.
            result.error = "unknown option " + arg;
            return result;
        } else if (o.scenario.empty()) {
            o.scenario = arg;
        } else {
            result.error = "expected one scenario, got a second: " + arg;
            return result;
        }
    }
    // An empty value counts as not given in these three tests, the same way main decides whether
    // to check an INI or run a scenario.
    if (!o.checkIni.empty() && o.game.empty()) {
        result.error = "--check-ini needs --game DIR, the game folder the INI is for";
        return result;
    }
    if (o.checkIni.empty() && !o.game.empty()) {
        result.error = "--game goes with --check-ini FILE";
        return result;
    }
    if (!o.checkIni.empty() && !o.scenario.empty()) {
        result.error = "--check-ini runs no scenario, got " + o.scenario;
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace sim
