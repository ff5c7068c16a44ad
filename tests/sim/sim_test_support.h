// What the scenario program's tests share: a scratch folder of their own,
// and a scenario text run with the built plug-in.
//   sim_test::ScratchFolder dir;
//   dir.Write("t.ini", "[cstrike]\n5_width=12\n");
//   sim::RunResult r = sim_test::RunText("gamedir cstrike\nini t.ini\n...", dir);
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scenario_parser.h"
#include "scenario_runner.h"

namespace sim_test {

// A fresh folder under the temporary directory, named uniquely (two build
// trees may run the same test at once), removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "emberline-sim-test-XXXXXX").string();
        if (mkdtemp(&pattern[0]) != nullptr)
            path_ = pattern;
        EXPECT_FALSE(path_.empty()) << "no scratch folder";
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& relative) const { return path_ / relative; }
    std::string string() const { return path_.string(); }

    // A file inside, with the folders it needs.
    void Write(const std::string& relative, const std::string& text) const {
        const std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

private:
    std::filesystem::path path_;
};

// Parses `text` as a scenario whose files lie in `dir` and runs it with the
// built plug-in.
inline sim::RunResult RunText(const std::string& text, const ScratchFolder& dir,
                              sim::RunListener* listener = nullptr) {
    const sim::ParseResult parsed = sim::ParseScenarioText(text, "t.scn", dir.string());
    EXPECT_TRUE(parsed.ok) << parsed.error;
    sim::RunOptions options;
    options.pluginPath = EMBERLINE_PLUGIN_PATH;
    return sim::RunScenario(parsed.scenario, options, listener);
}

}  // namespace sim_test
