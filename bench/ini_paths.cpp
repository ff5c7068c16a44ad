// Loading the sample INI: the plug-in's loader through the INI store (linked
// from the plug-in's own objects), against libinih parsing the same file and
// keeping the values of the same section.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <benchmark/benchmark.h>
#include <ini.h>

#include "bench_context.h"
#include "config/weapon_profiles.h"
#include "paths.h"
#include "platform/game_dir.h"
#include "platform/platform.h"

namespace bench {

namespace {

void QuietAlert(ALERT_TYPE, const char*, ...) {}

// Static storage keeps the name valid after Begin returns, while Run goes on loading through
// g_GameDir.
char g_BenchGameDir[32];

class IniStorePath : public Path {
public:
    // Sets the game folder before the first load, then uses that load as a check: if the mod's
    // laser weapon is not enabled, Run would time a load that found nothing useful.
    bool Begin(std::string* error) override {
        const StandardMod& mod = TheContext().standard->mod();
        // The loader's engine calls are its log lines; they are not its cost here.
        g_engfuncs.pfnAlertMessage = QuietAlert;
        std::snprintf(g_BenchGameDir, sizeof(g_BenchGameDir), "%s", mod.gameDir);
        g_GameDir = g_BenchGameDir;
        weapon_ = mod.laserWeapon;
        LoadWeaponProfiles();
        if (!g_WeaponProfiles[weapon_].enabled) {
            *error = std::string("the loader found no laser for the ") + mod.laserName;
            return false;
        }
        return true;
    }

    // Each call repeats the whole load; handing one loaded field to DoNotOptimize keeps the result
    // observed.
    void Run(int64_t calls) override {
        for (int64_t i = 0; i < calls; ++i) {
            LoadWeaponProfiles();
            benchmark::DoNotOptimize(g_WeaponProfiles[weapon_].width);
        }
    }

private:
    int weapon_ = 0;
};

struct InihSection {
    const char* wanted;
    int values;
    char last[64];
};

// Returns 1 for other sections too, because libinih takes 0 as an error. The copy stops at 63
// characters, so the last byte stays the zero that Parse put there.
int KeepSectionValue(void* user, const char* section, const char* name, const char* value) {
    InihSection* s = static_cast<InihSection*>(user);
    if (std::strcmp(section, s->wanted) == 0) {
        ++s->values;
        std::strncpy(s->last, value, sizeof(s->last) - 1);
        (void)name;
    }
    return 1;
}

class InihPath : public Path {
public:
    bool Begin(std::string* error) override {
        path_ = TheContext().standard->IniPath();
        section_ = TheContext().standard->mod().gameDir;
        if (!Parse()) {
            *error = "libinih did not parse the sample INI";
            return false;
        }
        return true;
    }

    void Run(int64_t calls) override {
        for (int64_t i = 0; i < calls; ++i)
            Parse();
    }

private:
    // Starts from a zeroed section each time, so the count covers this parse alone. ini_parse
    // gives 0 only when the file opened and had no bad line; a clean parse with no value in the
    // wanted section still counts as failure. Begin checks this result, Run drops it.
    bool Parse() {
        InihSection section{section_, 0, {}};
        const bool parsed = ini_parse(path_.c_str(), KeepSectionValue, &section) == 0 && section.values > 0;
        benchmark::DoNotOptimize(section);
        return parsed;
    }

    std::string path_;
    const char* section_ = nullptr;
};

}  // namespace

void AddIniPaths(Suite* suite) {
    // Batches of 10 calls; the row below must repeat these names exactly to refer to both
    // measures.
    suite->Add("ini/store", std::make_unique<IniStorePath>(), 10);
    suite->Add("ini/inih", std::make_unique<InihPath>(), 10);
    suite->AddRow("Sample INI: INI store load (floor: libinih parse)", "ini/store", "ini/inih");
}

}  // namespace bench
