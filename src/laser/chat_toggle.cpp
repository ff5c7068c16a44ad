#include "laser/chat_toggle.h"

#include <cstddef>
#include <cstdio>

#include "config/settings.h"
#include "laser/hooks.h"
#include "laser/player_slot.h"
#include "platform/platform.h"

int32_t g_TextMsgId = 0;

namespace {

// Only the first word's first 8 characters count: "hidebeams please" hides.
constexpr unsigned kToggleLength = 8;

// At most 255 characters of reply; longer texts are cut.
constexpr size_t kReplySize = 256;

}  // namespace

void ClientCommand(edict_t* entity) {
    if (!IsMultiplayer() || !g_Settings.allowSetOff) {
        SetMetaResult(MRES_IGNORED);
        return;
    }
    PlayerSlot* slot = GetPlayerSlot(entity);
    if (!slot->active) {
        SetMetaResult(MRES_IGNORED);
        return;
    }
    const char* argument = g_engfuncs.pfnCmd_Argv(1);
    const char* command = g_engfuncs.pfnCmd_Argv(0);
    slot->HandleSayCommand(command, argument);
    SetMetaResult(static_cast<META_RES>(slot->hookResult));
}

void PlayerSlot::HandleSayCommand(const char* command, const char* argument) {
    if (command == nullptr ||
        (!EqualsIgnoringCase(command, "say") && !EqualsIgnoringCase(command, "say_team"))) {
        hookResult = MRES_IGNORED;
        return;
    }
    if (argument == nullptr)
        argument = "";
    const bool hide = PrefixEqualsIgnoringCase(argument, "hidebeam", kToggleLength);
    const bool show = !hide && PrefixEqualsIgnoringCase(argument, "showbeam", kToggleLength);
    if (!hide && !show) {
        hookResult = MRES_HANDLED;  // an ordinary chat line: the game shows it
        return;
    }

    // Read at each reply, so an admin's new text applies at once. The text is
    // an admin's cvar value and may hold '%': it is an argument, never the
    // format.
    const char* text =
        g_engfuncs.pfnCVarGetString(hide ? cvarname::kHidingBeams : cvarname::kShowingBeams);
    char reply[kReplySize];
    snprintf(reply, sizeof(reply), "[%s] %s\n", kLogTag, text != nullptr ? text : "");
    SendChatText(HUD_PRINTTALK, reply);

    showLasers = !hide;
    // The game never sees the line, so nobody else reads it in chat.
    hookResult = MRES_SUPERCEDE;
}

void PlayerSlot::SendChatText(int destination, const char* text) {
    if (!active)
        return;
    if (g_TextMsgId == 0) {
        g_TextMsgId = gpMetaUtilFuncs->pfnGetUserMsgID(PLID, "TextMsg", nullptr);
        if (g_TextMsgId == 0)
            return;  // a game without TextMsg: no reply, asked again next time
    }
    // Bots have no client to receive it; an active slot always has an entity,
    // the test only keeps a broken slot from being read through.
    if (edict == nullptr || (edict->v.flags & FL_FAKECLIENT) != 0)
        return;
    g_engfuncs.pfnMessageBegin(MSG_ONE, g_TextMsgId, nullptr, edict);
    g_engfuncs.pfnWriteByte(destination);
    g_engfuncs.pfnWriteString(text);
    g_engfuncs.pfnMessageEnd();
}
