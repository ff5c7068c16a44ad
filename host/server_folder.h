// A server folder for one test or demo run: a fresh temporary directory that
// becomes the working directory (the plug-in opens its configuration
// relative to it), with the game folder inside. Both are undone when the
// object goes away.
//   host::ServerFolder folder("cstrike");
//   folder.Write("addons/emberline/emberline_mm.ini", "[cstrike]\n5_width=4\n");
//   host::Server server(host::ServerOptions().GameDir("cstrike"));
#pragma once

#include <string>

namespace host {

class ServerFolder {
public:
    explicit ServerFolder(const std::string& gameDir = "cstrike");
    ~ServerFolder();
    ServerFolder(const ServerFolder&) = delete;
    ServerFolder& operator=(const ServerFolder&) = delete;

    bool ok() const { return ok_; }
    // The server's folder (the working directory while this object lives).
    const std::string& root() const { return root_; }
    // A path inside the game folder, as the plug-in names it ("cstrike/...").
    std::string GamePath(const std::string& relative) const;

    // Writes a file inside the game folder, making the folders it needs.
    bool Write(const std::string& relative, const std::string& text);
    bool Exists(const std::string& relative) const;
    std::string Read(const std::string& relative) const;
    bool Remove(const std::string& relative);

private:
    std::string root_;
    std::string gameDir_;
    std::string previousDir_;
    bool ok_ = false;
};

}  // namespace host
