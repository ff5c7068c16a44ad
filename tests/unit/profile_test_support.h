// A temporary server folder for the weapon profile tests. The loader's paths
// are relative to the working directory, so the fixture changes into the
// folder and back. Every load is checked to leave the folder exactly as it
// was: the INI file byte for byte, and no work copy or other new file.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "config/weapon_profiles.h"
#include "platform/game_dir.h"
#include "fake_engine.h"

namespace profile_test {

namespace fs = std::filesystem;

inline std::string Describe(const WeaponProfile& p) {
    char text[200];
    snprintf(text, sizeof(text), "{%s rgb %d,%d,%d offsets r%d u%d f%d width %d att %d}",
             p.enabled ? "on" : "off", p.red, p.green, p.blue, p.offsetRight, p.offsetUp, p.offsetForward, p.width,
             p.attachment);
    return text;
}

// Fields in the order of the record.
inline WeaponProfile Profile(bool enabled, int32_t red, int32_t green, int32_t blue, int32_t right, int32_t up,
                             int32_t forward, int32_t width, int32_t attachment) {
    WeaponProfile p;
    p.enabled = enabled;
    p.red = red;
    p.green = green;
    p.blue = blue;
    p.offsetRight = right;
    p.offsetUp = up;
    p.offsetForward = forward;
    p.width = width;
    p.attachment = attachment;
    return p;
}

inline WeaponProfile ResetProfile() {
    return Profile(false, 0, 0, 0, 0, 0, 14, 0, -1);
}

inline std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ProfileFixture : public FakeEngineTest {
protected:
    void SetUp() override {
        FakeEngineTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "emberline_profiles_XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(&pattern[0]));
        root_ = pattern;
        char cwd[4096];
        ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
        savedCwd_ = cwd;
        ASSERT_EQ(0, chdir(root_.c_str()));
        SetGameDir("cstrike");
    }
    void TearDown() override {
        EXPECT_EQ(0, chdir(savedCwd_.c_str()));
        std::error_code ec;
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto& entry : fs::recursive_directory_iterator(root_, ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }

    void SetGameDir(const std::string& name) {
        gameDir_ = name;
        g_GameDir = &gameDir_[0];
    }

    std::string AddonsPath() const { return gameDir_ + "/addons/emberline/emberline_mm.ini"; }
    std::string GameDirPath() const { return gameDir_ + "/emberline_mm.ini"; }

    void WriteFile(const std::string& relative, const std::string& bytes) {
        const fs::path path = root_ / relative;
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // Writes `body` as the addons file of the current game directory.
    void WriteConfig(const std::string& body) { WriteFile(AddonsPath(), body); }

    // Runs one load (or a command that loads) and checks that the folder is
    // left exactly as it was.
    template <typename Action>
    void Checked(Action action) {
        const auto before = Snapshot();
        action();
        EXPECT_TRUE(before == Snapshot()) << "the server folder was changed by a load";
    }
    void Load() { Checked(LoadWeaponProfiles); }

    static std::string LoadingLine(const std::string& path) {
        return "[Emberline] Loading emberline config from '" + path + "' ... ";
    }

    std::vector<std::string>& Alerts() { return engine.alerts; }
    std::vector<std::string>& Console() { return engine.console; }

    void ExpectAllReset() {
        for (int id = 0; id < kWeaponProfileCount; ++id)
            EXPECT_EQ(Describe(ResetProfile()), Describe(g_WeaponProfiles[id])) << "weapon " << id;
    }

    fs::path root_;

private:
    // Every file with its bytes, and every folder (as "<dir>").
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> files;
        for (auto& entry : fs::recursive_directory_iterator(root_)) {
            const std::string name = fs::relative(entry.path(), root_).string();
            files[name] = entry.is_directory() ? std::string("<dir>") : ReadAll(entry.path());
        }
        return files;
    }

    std::string savedCwd_;
    std::string gameDir_;
};

}  // namespace profile_test
