#include <cstdio>

#include "config/settings.h"
#include "laser/admin_commands.h"
#include "laser/laser_status.h"
#include "laser/mod_rules.h"
#include "laser/player_lookup.h"
#include "platform/console_text.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace {

// Engine names hold 31 bytes, Steam IDs about 20; longer texts are cut so
// that every column starts where the header says.
constexpr unsigned kNameWidth = 20;
constexpr unsigned kAuthWidth = 20;
constexpr unsigned kCellWidth = 15;

const char* Plural(int count, const char* one, const char* many) {
    return count == 1 ? one : many;
}

const char* OnOff(bool on) {
    return on ? "on" : "off";
}

// `inGame`: the slot is one the lasers serve, whose side the mod's rule
// knows; outside a multiplayer game no slot is, and the side is "none".
void PrintRow(PlayerSlot& slot, LaserState state, bool inGame) {
    edict_t* player = slot.edict;
    char name[4 * kNameWidth + 1];
    FitConsoleText(name, PlayerName(slot), kNameWidth, true);
    // The engine's answer is a buffer its next call overwrites: copied now.
    char auth[4 * kAuthWidth + 1];
    FitConsoleText(auth, g_engfuncs.pfnGetPlayerAuthId(player), kAuthWidth, true);
    char userid[16];
    snprintf(userid, sizeof(userid), "#%d", g_engfuncs.pfnGetPlayerUserId(player));

    char side[16] = "none";
    if (inGame && g_ModHandler != nullptr) {
        const int32_t s = g_ModHandler->SideOf(slot);
        if (s != kNoSide)
            snprintf(side, sizeof(side), "%d", static_cast<int>(s));
    }
    char weapon[16] = "none";
    if (slot.weaponId >= 0)
        snprintf(weapon, sizeof(weapon), "%d", static_cast<int>(slot.weaponId));

    const bool bot = (player->v.flags & FL_FAKECLIENT) != 0;
    // What he sees: his choice counts while the switch lets players choose.
    const bool hides = !slot.showLasers && g_Settings.allowSetOff;
    META_CONSOLE("%4d %-7s %s %s %-5s %-5s %-6s %-*s %s", static_cast<int>(slot.index), userid, name, auth,
                 bot ? "bot" : "human", side, weapon, static_cast<int>(kCellWidth), LaserStateText(state),
                 hides ? "hidden" : "shown");
}

// Outside a multiplayer game the hooks stand aside and no slot is taken, so
// the engine's clients are listed instead: an edict is a client's while the
// engine has a userid for it. Each shows no laser, and sees what he would.
int PrintEngineClients(int* bots) {
    int players = 0;
    for (int i = 1; i <= gpGlobals->maxClients && i < kSlotCount; ++i) {
        edict_t* entity = g_engfuncs.pfnPEntityOfEntIndex(i);
        if (IsMissingEntity(entity) || entity->free || g_engfuncs.pfnGetPlayerUserId(entity) <= 0)
            continue;
        PlayerSlot client;
        client.edict = entity;
        client.index = i;
        client.weaponId = -1;
        client.showLasers = true;
        PrintRow(client, LaserState::kSwitchedOff, false);
        ++players;
        *bots += (entity->v.flags & FL_FAKECLIENT) != 0 ? 1 : 0;
    }
    return players;
}

}  // namespace

void StatusCommand() {
    char nameHeader[kNameWidth + 1];
    char authHeader[kAuthWidth + 1];
    FitConsoleText(nameHeader, "name", kNameWidth, true);
    FitConsoleText(authHeader, "auth ID", kAuthWidth, true);
    META_CONSOLE("%4s %-7s %s %s %-5s %-5s %-6s %-*s %s", "slot", "userid", nameHeader, authHeader, "kind", "side",
                 "weapon", static_cast<int>(kCellWidth), "laser", "sees");

    int players = 0, bots = 0, showing = 0, notAllowed = 0;
    for (PlayerSlot& slot : g_Players) {
        if (!IsUsableSlot(&slot))
            continue;
        const LaserState state = LaserStateOf(slot);
        PrintRow(slot, state, true);
        ++players;
        bots += (slot.edict->v.flags & FL_FAKECLIENT) != 0 ? 1 : 0;
        showing += state == LaserState::kShows ? 1 : 0;
        notAllowed += slot.laserAllowed ? 0 : 1;
    }
    if (!IsMultiplayer())
        players = PrintEngineClients(&bots);

    const bool joinAllowed = SwitchIsOn(g_engfuncs.pfnCVarGetFloat(cvarname::kLaserDefault));
    if (IsMultiplayer())
        META_CONSOLE("%d %s (%d %s), %d showing a laser, %d not allowed; lasers %s, beam %s, dot %s; "
                     "joining players %s",
                     players, Plural(players, "player", "players"), bots, Plural(bots, "bot", "bots"), showing,
                     notAllowed, OnOff(g_Settings.lasersOn), OnOff(g_Settings.beamOn), OnOff(g_Settings.dotOn),
                     joinAllowed ? "may show a laser" : "get no laser");
    else
        META_CONSOLE("%d %s (%d %s); not a multiplayer game: the lasers stand aside", players,
                     Plural(players, "player", "players"), bots, Plural(bots, "bot", "bots"));
    META_CONSOLE("--EOL--");
}
