// One fuzz input played as a server's life: a server with the linked plug-in
// is made from the input's first bytes, then every further group of bytes
// is one event (see the Event enum), after which the invariants are checked.
#pragma once

#include <memory>
#include <string>

#include "byte_reader.h"
#include "server.h"
#include "server_invariants.h"

namespace fuzz {

// The server folder all inputs share (the working directory): each input
// empties the game folder it uses first.
void PrepareServerFolder();

class ServerSession {
public:
    explicit ServerSession(ByteReader& in);
    ~ServerSession();
    ServerSession(const ServerSession&) = delete;
    ServerSession& operator=(const ServerSession&) = delete;

    void Run();

private:
    void Step();
    void AsGame();
    void LoadPlugin(const std::string& event);
    void Frames(int count, const std::string& event);
    void Join(int kind);
    void Message(bool ended);
    void Pack();
    void Chat();
    void Cvar();
    void PlayerState();
    void ChangeMap();
    void ReloadIni();
    void GameToggle();
    void Reload();
    void Admin();

    int PlayerIndex();
    int ConnectedPlayer();
    std::string Text();

    ByteReader& in_;
    std::string gameDir_;
    std::unique_ptr<host::Server> server_;
    std::unique_ptr<Invariants> invariants_;
    int framesLeft_;
    int eventCount_ = 0;
    float origin_[3] = {0.0f, 0.0f, 0.0f};  // a message's origin lives as long as the message
};

}  // namespace fuzz
