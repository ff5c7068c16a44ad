#include "laser/client_command.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "config/settings.h"
#include "laser/player_slot.h"
#include "platform/hooks.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "platform/utf8.h"

int32_t g_TextMsgId = 0;

namespace {

// Only the first word's first 8 characters count: "hidebeams please" hides.
constexpr unsigned kToggleLength = 8;

// The engine refuses a variable-size user message of more than 192 bytes of
// data, and refusing is fatal: the server ends the map. A chat text is one
// TextMsg of the destination byte and the text with its terminator, so the
// text may hold 190 bytes (SendChatText never sends more); in a reply the tag
// "[Emberline] " and the final "\n" take their share, and the cvar's text
// gets the rest.
constexpr size_t kMaxUserMessageData = 192;
constexpr size_t kMaxReplyText = kMaxUserMessageData - 1 /* destination byte */ - 1 /* terminator */;

}  // namespace

void ClientCommand(edict_t* entity) {
    PlayerSlot* slot = ActiveSlotForHook(IsMultiplayer() && g_Settings.allowSetOff, entity);
    if (slot == nullptr)
        return;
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
    if (text == nullptr)
        text = "";
    // "[" tag "] " before the text, "\n" after it.
    const size_t frame = 1 + std::strlen(kLogTag) + 2 + 1;
    const int kept = static_cast<int>(FitUtf8(text, kMaxReplyText - frame));
    char reply[kMaxReplyText + 1];
    snprintf(reply, sizeof(reply), "[%s] %.*s\n", kLogTag, kept, text);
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
    // Whatever the caller passed, no more than the engine takes.
    if (text == nullptr)
        text = "";
    char fitted[kMaxReplyText + 1];
    snprintf(fitted, sizeof(fitted), "%.*s", static_cast<int>(FitUtf8(text, kMaxReplyText)), text);
    g_engfuncs.pfnMessageBegin(MSG_ONE, g_TextMsgId, nullptr, edict);
    g_engfuncs.pfnWriteByte(destination);
    g_engfuncs.pfnWriteString(fitted);
    g_engfuncs.pfnMessageEnd();
}
