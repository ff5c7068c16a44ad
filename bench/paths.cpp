/*
 * Puts the mod's folder before names, so "ini/store" under "dod" becomes "dod/ini/store" in
 * measures and rows alike, and the two still match.
 */
#include "paths.h"

namespace bench {

void Suite::Add(const std::string& name, std::unique_ptr<Path> path, int64_t batch) {
    measures.push_back({std::string(mod.gameDir) + "/" + name, std::move(path), batch});
}

void Suite::AddRow(const std::string& label, const std::string& path, const std::string& floor, double target) {
    const std::string dir = mod.gameDir;
    rows.push_back({dir + ": " + label, dir + "/" + path, dir + "/" + floor, target});
}

}  // namespace bench
