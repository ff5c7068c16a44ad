// The game's user messages: registered at its first server activation and
// sent through Metamod's hooked engine table, so the plug-in's engine hooks
// see them.
#include <cstring>

#include "game_library.h"
#include "server.h"

namespace host {

// Entries are appended to msgIds_ and not cleared here, so a second run would leave two pairs per
// name, and msg() would go on answering with the first.
void GameLibrary::RegisterMessages() {
    struct Entry {
        const char* name;
        // Data bytes the message carries, or -1 for a variable length. CurWeapon's 3 matches the
        // three Byte calls in SendCurWeapon, so the two have to change together.
        int size;
    } const kMessages[] = {
        {"CurWeapon", 3}, {"TextMsg", -1}, {"SayText", -1}, {"Health", 1},
        {"ResetHUD", 1},  {"HideWeapon", 1}, {"WeaponList", -1}, {"AmmoX", 2},
    };
    Metamod& mm = server_.metamod();
    for (const Entry& m : kMessages) {
        int id = mm.CallEngine<&enginefuncs_t::pfnRegUserMsg>(m.name, m.size);
        msgIds_.emplace_back(m.name, id);
        // Metamod learns the ids by watching the game register them.
        mm.NoteUserMessage(m.name, id, m.size);
    }
    messagesRegistered_ = true;
}

// A null or unregistered name gives 0, which the Send functions take as "cannot be sent yet".
int GameLibrary::msg(const char* name) const {
    for (const auto& m : msgIds_)
        if (name && m.first == name)
            return m.second;
    return 0;
}

void GameLibrary::SendCurWeapon(int player, int state, int weaponId, int clip) {
    int id = msg("CurWeapon");
    if (!id)
        return;
    // The builder has already begun the message when Byte first runs, and each write goes to the
    // message then open.
    Message(MSG_ONE, id, player).Byte(state).Byte(weaponId).Byte(clip).Send();
}

void GameLibrary::SendHealth(int player) {
    int id = msg("Health");
    edict_t* e = server_.engine().edicts().At(player);
    if (!id || !e)
        return;
    float h = e->v.health;
    // The message has one byte for health, so the value is clamped before the cast: 300 is sent as
    // 255, -5 as 0 and 99.7 as 99.
    Message(MSG_ONE, id, player).Byte(h > 255.0f ? 255 : h < 0.0f ? 0 : static_cast<int>(h)).Send();
}

GameLibrary::MessageBuilder GameLibrary::Message(int dest, const char* name, int player) {
    return Message(dest, msg(name), player);
}

GameLibrary::MessageBuilder GameLibrary::Message(int dest, int type, int player) {
    // The builder cannot be copied. Returning it as a temporary constructs it directly in the
    // caller, so one Message call gives one begin and one end.
    return MessageBuilder(server_, dest, type, player);
}

GameLibrary::MessageBuilder::MessageBuilder(Server& server, int dest, int type, int player) : server_(server) {
    // A player of 0 or less gives a null recipient, as for a message that is not meant for one
    // client.
    edict_t* to = player > 0 ? server.engine().edicts().At(player) : nullptr;
    server_.metamod().CallEngine<&enginefuncs_t::pfnMessageBegin>(dest, type, static_cast<const float*>(nullptr), to);
}

GameLibrary::MessageBuilder& GameLibrary::MessageBuilder::Byte(int v) {
    server_.metamod().CallEngine<&enginefuncs_t::pfnWriteByte>(v);
    return *this;
}

GameLibrary::MessageBuilder& GameLibrary::MessageBuilder::Char(int v) {
    server_.metamod().CallEngine<&enginefuncs_t::pfnWriteChar>(v);
    return *this;
}

GameLibrary::MessageBuilder& GameLibrary::MessageBuilder::Short(int v) {
    server_.metamod().CallEngine<&enginefuncs_t::pfnWriteShort>(v);
    return *this;
}

GameLibrary::MessageBuilder& GameLibrary::MessageBuilder::Long(int v) {
    server_.metamod().CallEngine<&enginefuncs_t::pfnWriteLong>(v);
    return *this;
}

GameLibrary::MessageBuilder& GameLibrary::MessageBuilder::Angle(float v) {
    server_.metamod().CallEngine<&enginefuncs_t::pfnWriteAngle>(v);
    return *this;
}

GameLibrary::MessageBuilder& GameLibrary::MessageBuilder::Coord(float v) {
    server_.metamod().CallEngine<&enginefuncs_t::pfnWriteCoord>(v);
    return *this;
}

GameLibrary::MessageBuilder& GameLibrary::MessageBuilder::String(const char* s) {
    server_.metamod().CallEngine<&enginefuncs_t::pfnWriteString>(s);
    return *this;
}

GameLibrary::MessageBuilder& GameLibrary::MessageBuilder::Entity(int v) {
    server_.metamod().CallEngine<&enginefuncs_t::pfnWriteEntity>(v);
    return *this;
}

void GameLibrary::MessageBuilder::Send() {
    if (ended_)
        return;
    // Set before the engine call, so the destructor that follows an explicit Send does not end the
    // message a second time.
    ended_ = true;
    server_.metamod().CallEngine<&enginefuncs_t::pfnMessageEnd>();
}

GameLibrary::MessageBuilder::~MessageBuilder() {
    Send();
}

}  // namespace host
