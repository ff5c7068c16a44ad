/*
 * Makes a uniquely named temporary directory, moves the process into it, and on destruction moves
 * back and deletes it. The constructor stops at the first failing step and leaves ok_ false, so
 * callers should check ok() first. The file methods build their paths from root_, not from the
 * working directory. That directory is shared by the whole process, so the lifetimes of two such
 * objects must nest.
 */
#include "server_folder.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace host {

namespace fs = std::filesystem;

ServerFolder::ServerFolder(const std::string& gameDir) : gameDir_(gameDir) {
    std::error_code ec;
    previousDir_ = fs::current_path(ec).string();
    fs::path base = fs::temp_directory_path(ec);
    if (ec)
        return;
    std::random_device seed;
    std::mt19937 random(seed());
    for (int attempt = 0; attempt < 100 && root_.empty(); ++attempt) {
        fs::path candidate = base / ("emberline-server-" + std::to_string(random()));
        // An existing directory makes create_directory return false without an error, and the loop
        // then draws another number, up to 100 times.
        if (fs::create_directory(candidate, ec) && !ec)
            root_ = candidate.string();
    }
    if (root_.empty())
        return;
    fs::create_directories(fs::path(root_) / gameDir_, ec);
    if (ec)
        return;
    fs::current_path(root_, ec);
    ok_ = !ec;
}

ServerFolder::~ServerFolder() {
    std::error_code ec;
    // Leaves the folder before deleting it, as Windows does not remove a directory that is in use
    // as the working directory.
    if (!previousDir_.empty())
        fs::current_path(previousDir_, ec);
    if (!root_.empty()) {
        // Make everything writable again first, so that tests that made a
        // file or folder read-only do not leave it behind.
        for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }
}

// The result is relative, so it opens the right file only while the root is the working directory.
std::string ServerFolder::GamePath(const std::string& relative) const {
    return gameDir_ + "/" + relative;
}

bool ServerFolder::Write(const std::string& relative, const std::string& text) {
    fs::path path = fs::path(root_) / gameDir_ / relative;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    // Binary mode keeps "\n" as one byte on Windows too, and existing content is replaced.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

bool ServerFolder::Exists(const std::string& relative) const {
    std::error_code ec;
    return fs::exists(fs::path(root_) / gameDir_ / relative, ec);
}

// A missing file reads as empty text, just like an empty one; Exists tells them apart.
std::string ServerFolder::Read(const std::string& relative) const {
    std::ifstream in(fs::path(root_) / gameDir_ / relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// False when there was nothing to remove as well as on failure. A folder goes only if it is empty.
bool ServerFolder::Remove(const std::string& relative) {
    std::error_code ec;
    return fs::remove(fs::path(root_) / gameDir_ / relative, ec);
}

}  // namespace host
