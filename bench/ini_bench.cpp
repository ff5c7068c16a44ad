// Loading the sample INI: the plug-in's loader through the INI store (linked
// from the plug-in's own objects), against libinih parsing the same file and
// keeping the values of the same section.
#include <cstdarg>
#include <cstring>

#include <ini.h>

#include "bench_context.h"
#include "bench_table.h"
#include "config/game_dir.h"
#include "config/weapon_profiles.h"
#include "platform/platform.h"

namespace bench {

namespace {

void QuietAlert(ALERT_TYPE, const char*, ...) {}

char g_BenchGameDir[] = "dod";

struct InihSection {
    const char* wanted;
    int values;
    char last[64];
};

int KeepSectionValue(void* user, const char* section, const char* name, const char* value) {
    InihSection* s = static_cast<InihSection*>(user);
    if (std::strcmp(section, s->wanted) == 0) {
        ++s->values;
        std::strncpy(s->last, value, sizeof(s->last) - 1);
        (void)name;
    }
    return 1;
}

void BM_IniStore(benchmark::State& state) {
    // The loader's engine calls are its log lines; they are not its cost here.
    g_engfuncs.pfnAlertMessage = QuietAlert;
    g_GameDir = g_BenchGameDir;
    LoadWeaponProfiles();
    if (!g_WeaponProfiles[kLaserWeapon].enabled) {
        state.SkipWithError("the loader found no laser for the M1 Garand");
        return;
    }
    for (auto _ : state) {
        LoadWeaponProfiles();
        benchmark::DoNotOptimize(g_WeaponProfiles[kLaserWeapon].width);
    }
}

void BM_Inih(benchmark::State& state) {
    const std::string path = TheContext().standard->IniPath();
    for (auto _ : state) {
        InihSection section{"dod", 0, {}};
        if (ini_parse(path.c_str(), KeepSectionValue, &section) != 0 || section.values == 0) {
            state.SkipWithError("libinih did not parse the sample INI");
            return;
        }
        benchmark::DoNotOptimize(section);
    }
}

}  // namespace

void RegisterIniBenchmarks() {
    benchmark::RegisterBenchmark("ini/store", BM_IniStore)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("ini/inih", BM_Inih)->Unit(benchmark::kMicrosecond);
    AddRow("Sample INI: INI store load (floor: libinih parse)", "ini/store", "ini/inih");
}

}  // namespace bench
