/*
 * Runs the console command that sets one of two flags of a player: whether he may have a laser, or
 * whether he sees lasers. PlayerCommand checks the argument count, then the action, then asks
 * ChoosePlayers whom it concerns, and only then writes to slots through ApplyToOne or ApplyToAll.
 * A command that fails a step prints the reason with the usage and leaves the slots as they were.
 */
#include "laser/admin_commands.h"
#include "laser/player_lookup.h"
#include "platform/console_text.h"
#include "platform/log.h"
#include "platform/platform.h"

namespace {

constexpr const char* kUsage =
    "usage: emberline_player <#userid | name | @all> <laser on | laser off | view show | view hide>";

// Arguments and names are echoed cut and without control bytes: a hostile
// name or an rcon line cannot add lines to the console.
constexpr unsigned kEchoWidth = 40;

struct Echo {
    char text[4 * kEchoWidth + 1];
    explicit Echo(const char* raw) { FitConsoleText(text, raw, kEchoWidth, false); }
};

enum class Target { kLaser, kView };

struct Action {
    Target target;
    bool on;  // laser on, view show
};

// Both words must fit together: "laser show" is refused. `action` is written only when the answer
// is true.
bool ReadAction(const char* what, const char* value, Action* action) {
    if (EqualsIgnoringCase(what, "laser") && (EqualsIgnoringCase(value, "on") || EqualsIgnoringCase(value, "off"))) {
        *action = {Target::kLaser, EqualsIgnoringCase(value, "on")};
        return true;
    }
    if (EqualsIgnoringCase(what, "view") &&
        (EqualsIgnoringCase(value, "show") || EqualsIgnoringCase(value, "hide"))) {
        *action = {Target::kView, EqualsIgnoringCase(value, "show")};
        return true;
    }
    return false;
}

const char* ActionText(const Action& action) {
    if (action.target == Target::kLaser)
        return action.on ? "laser on" : "laser off";
    return action.on ? "view show" : "view hide";
}

bool IsBot(const PlayerSlot& slot) {
    return (slot.edict->v.flags & FL_FAKECLIENT) != 0;
}

// Sets the field the action names; true when it changed.
bool Apply(PlayerSlot& slot, const Action& action) {
    bool& field = action.target == Target::kLaser ? slot.laserAllowed : slot.showLasers;
    const bool changed = field != action.on;
    // Only the flag changes here. While lasers are on, the player's next UpdateLaser reads
    // laserAllowed and destroys or creates his entities.
    field = action.on;
    return changed;
}

void ApplyToOne(PlayerSlot& slot, const Action& action) {
    const Echo name(PlayerName(slot));
    const int userid = g_engfuncs.pfnGetPlayerUserId(slot.edict);
    if (action.target == Target::kView && IsBot(slot)) {
        META_CONSOLE("[%s] \"%s\" (#%d) is a bot and sees no lasers; %s", kLogTag, name.text, userid, kUsage);
        return;
    }
    const bool changed = Apply(slot, action);
    META_CONSOLE("[%s] %s for \"%s\" (#%d)%s", kLogTag, ActionText(action), name.text, userid,
                 changed ? "" : ", as it was");
}

// Bots see nothing, so "view" passes them by; "laser" takes everybody.
void ApplyToAll(const Action& action) {
    int players = 0, changed = 0;
    for (PlayerSlot& slot : g_Players) {
        // IsUsableSlot has to come first, since IsBot reads through the slot's edict.
        if (!IsUsableSlot(&slot) || (action.target == Target::kView && IsBot(slot)))
            continue;
        ++players;
        // With five players of whom two already had the value, the line below reports 5 and "3
        // changed".
        changed += Apply(slot, action) ? 1 : 0;
    }
    META_CONSOLE("[%s] %s for all %d %s (%d changed)", kLogTag, ActionText(action), players,
                 action.target == Target::kView ? "humans" : "players", changed);
}

}  // namespace

void PlayerCommand() {
    const int argc = g_engfuncs.pfnCmd_Argc();
    // The count includes the command's own name, so three arguments make 4. A name with spaces
    // must be quoted, or its words count as separate arguments and the command is refused here.
    if (argc != 4) {
        META_CONSOLE("[%s] emberline_player takes 3 arguments, not %d; %s", kLogTag, argc < 1 ? 0 : argc - 1,
                     kUsage);
        return;
    }
    Action action{};
    {
        // Read before the player is looked up: when both are wrong, the action is what gets
        // reported.
        const char* what = g_engfuncs.pfnCmd_Argv(2);
        const char* value = g_engfuncs.pfnCmd_Argv(3);
        if (!ReadAction(what, value, &action)) {
            const Echo w(what), v(value);
            META_CONSOLE("[%s] unknown action \"%s %s\"; %s", kLogTag, w.text, v.text, kUsage);
            return;
        }
    }
    const char* who = g_engfuncs.pfnCmd_Argv(1);
    const PlayerChoice choice = ChoosePlayers(who);
    // The lookup above used the full text; this shortened copy serves the messages only.
    const Echo whoEcho(who);
    switch (choice.kind) {
    case PlayerChoice::kOne:
        // `slot` may be dereferenced for kOne alone; ChoosePlayers leaves it null for every other
        // kind.
        ApplyToOne(*choice.slot, action);
        return;
    case PlayerChoice::kAll:
        ApplyToAll(action);
        return;
    case PlayerChoice::kBadUserid:
        META_CONSOLE("[%s] \"%s\" is no userid (# and a number); %s", kLogTag, whoEcho.text, kUsage);
        return;
    case PlayerChoice::kNoUserid:
        // The echoed text still carries its mark, so this reads "userid #12".
        META_CONSOLE("[%s] no player has userid %s; %s", kLogTag, whoEcho.text, kUsage);
        return;
    case PlayerChoice::kNoName:
        META_CONSOLE("[%s] no player is named \"%s\"; %s", kLogTag, whoEcho.text, kUsage);
        return;
    case PlayerChoice::kAmbiguous:
        META_CONSOLE("[%s] %d players are named \"%s\", name one by #userid; %s", kLogTag, choice.matches,
                     whoEcho.text, kUsage);
        return;
    }
}

// The handlers take no parameters; PlayerCommand fetches its arguments from the engine while it
// runs.
void RegisterLaserCommands() {
    g_engfuncs.pfnAddServerCommand("emberline_status", StatusCommand);
    g_engfuncs.pfnAddServerCommand("emberline_player", PlayerCommand);
}
