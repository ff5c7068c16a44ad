/*
 * Drives one client of the server from a test. A Player holds just the server and a client index;
 * its state lives in the engine's edict and client records and is looked up on every call. Actions
 * that the plug-in may hook go through Metamod's dispatch or the game, while simple setters write
 * the entity's variables directly and notify nobody.
 */
#include "player.h"

#include <cmath>

#include "server.h"

namespace host {

edict_t* Player::edict() const {
    return server_->engine().edicts().At(index_);
}

entvars_t& Player::vars() const {
    return edict()->v;
}

ClientState& Player::client() const {
    return server_->engine().client(index_);
}

bool Player::connected() const {
    return server_->IsConnected(index_);
}

namespace {

// Sends one command through the plug-in's hooks and the game. A client that is not connected is
// skipped silently.
void RunClientCommand(Server& server, int index, const CommandLine& line) {
    if (!server.IsConnected(index))
        return;
    Engine& engine = server.engine();
    // The engine has a single current command. It is put back afterwards, so a command issued
    // while another is being handled does not change what the outer one reads.
    CommandLine saved = engine.command();
    engine.set_command(line);
    server.metamod().CallGame<&DLL_FUNCTIONS::pfnClientCommand>(engine.edicts().At(index));
    engine.set_command(saved);
}

}  // namespace

// A client's chat arrives as: say "the whole line".
void Player::Says(const std::string& text) {
    // The second argument keeps the quotes around the text: for hi it is "hi" with its quotes.
    RunClientCommand(*server_, index_, CommandLine::FromParts({"say", text}, "\"" + text + "\""));
}

void Player::SaysTeam(const std::string& text) {
    RunClientCommand(*server_, index_, CommandLine::FromParts({"say_team", text}, "\"" + text + "\""));
}

void Player::ClientCommand(const std::string& line) {
    RunClientCommand(*server_, index_, CommandLine::Parse(line));
}

void Player::SwitchesTo(int weaponId, int clip) {
    server_->game().SendCurWeapon(index_, 1, weaponId, clip);
}

void Player::Leaves() {
    server_->Leave(index_);
}

void Player::SetHealth(float health) {
    // Compared before the write, as the old value is gone afterwards. Setting the same health
    // again sends no message.
    bool changed = vars().health != health;
    vars().health = health;
    if (changed)
        server_->game().SendHealth(index_);
}

void Player::SetDeadflag(int deadflag) { vars().deadflag = deadflag; }
void Player::SetFlags(int flags) { vars().flags = flags; }
void Player::AddFlags(int flags) { vars().flags |= flags; }
void Player::RemoveFlags(int flags) { vars().flags &= ~flags; }

// Unlike the setters around it, this goes through the engine's SetOrigin and not through a plain
// write to origin.
void Player::SetOrigin(const Vector& origin) {
    server_->engine().SetOrigin(edict(), origin);
}

void Player::SetViewOffset(const Vector& offset) { vars().view_ofs = offset; }

void Player::SetViewAngles(const Vector& angles) {
    vars().v_angle = angles;
    // The model pitches a third as far as the view, the other way.
    vars().angles = Vector(-angles.x / 3.0f, angles.y, 0.0f);
}

Vector Player::Eye() const {
    return vars().origin + vars().view_ofs;
}

// Uses the current origin and view offset, so set those first. From an eye at (0, 0, 0), the point
// (100, 0, -100) gives yaw 0 and pitch 45, and the model's pitch becomes -15.
void Player::AimAt(const Vector& point) {
    Vector d = point - Eye();
    const double kRadToDeg = 180.0 / 3.14159265358979323846;
    // atan2 in double, as in AngleVectors: the hosts of both platforms
    // must aim alike.
    float yaw = static_cast<float>(std::atan2(static_cast<double>(d.y), static_cast<double>(d.x)) * kRadToDeg);
    // Horizontal distance; it is 0 for a point straight above or below, where atan2 still gives
    // -90 or 90.
    float flat = std::sqrt(d.x * d.x + d.y * d.y);
    // Positive pitch looks down.
    float pitch = static_cast<float>(std::atan2(static_cast<double>(-d.z), static_cast<double>(flat)) * kRadToDeg);
    SetViewAngles(Vector(pitch, yaw, 0.0f));
}

void Player::SetTeam(int team) { vars().team = team; }

void Player::SetModel(const std::string& model) {
    ClientState& c = client();
    // The new model must be in the info buffer before the call, because that buffer is what the
    // hooks and the game are given.
    c.info.Set("model", model);
    server_->metamod().CallGame<&DLL_FUNCTIONS::pfnClientUserInfoChanged>(edict(), c.info.data());
}

// Returns copies in inbox order, so they outlast ClearReceived. A null name selects every message.
std::vector<UserMessage> Player::Received(const char* name) const {
    std::vector<UserMessage> out;
    for (const auto& m : client().inbox)
        if (!name || m.name == name)
            out.push_back(m);
    return out;
}

void Player::ClearReceived() { client().inbox.clear(); }

const std::vector<PackedEntity>& Player::Packed() const {
    return client().packed;
}

bool Player::Sees(const edict_t* ent) const {
    return server_->WasSent(index_, ent);
}

}  // namespace host
