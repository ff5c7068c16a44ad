/*
 * Turns the text an admin typed into a PlayerChoice. "@all" is tried first, then a leading "#",
 * then the name, so a player whose name starts with "#" can be reached by userid but not by name.
 */
#include "laser/player_lookup.h"

#include <cstdint>

#include "platform/numbers.h"
#include "platform/platform.h"

const char* PlayerName(const PlayerSlot& slot) {
    if (IsMissingEntity(slot.edict) || slot.edict->v.netname == 0)
        return "";
    return STRING(slot.edict->v.netname);
}

namespace {

// "#12": digits only after the mark, greater than 0.
bool ReadUserid(const char* text, int32_t* userid) {
    // Refuses a sign, a space or an empty text before ParseInt32 sees it: "#+5" and "#" both fail.
    if (!IsAsciiDigit(static_cast<unsigned char>(text[0])))
        return false;
    const char* rest = text;
    return ParseInt32(&rest, userid) && *rest == '\0' && *userid > 0;
}

}  // namespace

PlayerChoice ChoosePlayers(const char* who) {
    PlayerChoice choice;
    if (who == nullptr)
        who = "";
    if (EqualsIgnoringCase(who, "@all")) {
        choice.kind = PlayerChoice::kAll;
        return choice;
    }
    if (who[0] == '#') {
        int32_t userid = 0;
        if (!ReadUserid(who + 1, &userid)) {
            choice.kind = PlayerChoice::kBadUserid;
            return choice;
        }
        // Stands unless the loop finds the userid.
        choice.kind = PlayerChoice::kNoUserid;
        for (PlayerSlot& slot : g_Players)
            if (IsUsableSlot(&slot) && g_engfuncs.pfnGetPlayerUserId(slot.edict) == userid) {
                choice.kind = PlayerChoice::kOne;
                choice.slot = &slot;
                return choice;
            }
        return choice;
    }
    for (PlayerSlot& slot : g_Players) {
        if (!IsUsableSlot(&slot) || !EqualsIgnoringCase(PlayerName(slot), who))
            continue;
        // The loop runs on after a match, because a second one makes the name ambiguous.
        ++choice.matches;
        choice.slot = &slot;
    }
    choice.kind = choice.matches == 0 ? PlayerChoice::kNoName
                  : choice.matches == 1 ? PlayerChoice::kOne
                                        : PlayerChoice::kAmbiguous;
    // With two players of the same name, `slot` holds the later one by now; clearing it keeps a
    // caller from acting on him.
    if (choice.kind != PlayerChoice::kOne)
        choice.slot = nullptr;
    return choice;
}
