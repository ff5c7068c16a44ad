/*
 * Keeps the table of players and one text file in step, with all bookkeeping in g_PlayerFile.
 * SyncPlayerFile turns the cvar into a path, binds it, probes the file and reads it only when the
 * probe differs from what was last known. SavePlayerFileIfChanged probes again and writes only
 * over a file that still matches that knowledge, so an edit made in between is not overwritten. A
 * save relies on the path and stamp left by a sync: with no path bound it does nothing.
 */
#include "config/player_file_sync.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/player_memory.h"
#include "config/settings.h"
#include "platform/game_dir.h"
#include "platform/log.h"
#include "platform/platform.h"

PlayerFileState g_PlayerFile;

namespace {

// IsSafePlayerFileName refuses a character at index 255, so a name of 255 characters passes and
// one of 256 does not.
constexpr uint32_t kNameMax = 255;
// Bad lines logged one by one per read; the rest are counted.
constexpr uint32_t kBadLinesShown = 20;

// Kept in g_PlayerFile.lastProblem. kNoProblem is 0, which is what a zeroed state holds before
// anything was logged.
enum Problem : uint8_t {
    kNoProblem,
    kLink,
    kNotPlain,
    kTooLarge,
    kCannotRead,
    kNoMemory,
    kKeptAsIs,
    kChangedMeanwhile,
    kOtherNames,
    kCannotCreate,
    kCannotWrite,
    kCannotReplace,
};

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// One line per problem until another (or success) comes.
bool FirstTime(Problem problem) {
    if (g_PlayerFile.lastProblem == problem)
        return false;
    g_PlayerFile.lastProblem = problem;
    return true;
}

// The filter compares the problem, not the wording: once a read has logged kLink, a save that
// meets the same link adds no second line.
void Report(Problem problem, const char* what) {
    if (FirstTime(problem))
        ENGINE_CONSOLE("[%s] Players file '%s' %s\n", kLogTag, g_PlayerFile.path, what);
}

struct BadLines {
    uint32_t shown;
};

void LogBadLine(void* context, uint32_t lineNumber, PlayerLineProblem problem) {
    BadLines& bad = *static_cast<BadLines*>(context);
    // Counts on past the limit, so the 21st and later bad lines print nothing here; ReadText gives
    // their number at the end.
    if (bad.shown++ < kBadLinesShown)
        ENGINE_CONSOLE("[%s] Players file '%s' line %u: %s, not read\n", kLogTag, g_PlayerFile.path,
                       static_cast<unsigned>(lineNumber), DescribeLineProblem(problem));
}

// A path already bound keeps its stamp. A new one drops it, so StillAsKnown fails and the file is
// looked at afresh. The table is not cleared here; it is marked changed because a save would
// otherwise stop early and a missing new file would not be created.
void Bind(const char* path) {
    if (strcmp(path, g_PlayerFile.path) == 0)
        return;
    CopyBounded(g_PlayerFile.path, path);
    g_PlayerFile.knownValid = false;
    g_PlayerFile.keepAsIs = false;
    g_PlayerFile.lastProblem = kNoProblem;
    // What is remembered goes to the new file, unless that file exists: it
    // is then read instead.
    if (RememberedCount() > 0)
        g_PlayerMemory.changed = true;
}

// The path of the file the cvar names, or false (and a line, once per
// name) when the name is refused.
bool ChosenPath(char (&path)[kPlayerPathSize]) {
    const char* name = g_engfuncs.pfnCVarGetString(cvarname::kPlayersFile);
    if (!name)
        name = "";
    if (!IsSafePlayerFileName(name)) {
        // The flag is needed beside the stored name: refusedName starts empty, so a refused empty
        // name would otherwise look as if it had been logged already.
        if (!g_PlayerFile.refusedLogged || strcmp(name, g_PlayerFile.refusedName) != 0) {
            CopyBounded(g_PlayerFile.refusedName, name);
            g_PlayerFile.refusedLogged = true;
            ENGINE_CONSOLE("[%s] %s \"%s\" refused: it must name a file inside the mod folder (relative, without "
                           "\"..\"), such as \"addons/emberline/emberline_players.txt\"; no players file is read or "
                           "written\n",
                           kLogTag, cvarname::kPlayersFile, name);
        }
        return false;
    }
    // An accepted name ends the silence, so the same bad name set again later is logged again.
    g_PlayerFile.refusedLogged = false;
    // Without a game directory the name stays relative (to the server's
    // folder), never one below the root.
    if (g_GameDir && g_GameDir[0] != '\0')
        snprintf(path, sizeof(path), "%s/%s", g_GameDir, name);
    else
        CopyBounded(path, name);
    return true;
}

void Know(PlayerFileKind kind, const PlayerFileStamp& stamp) {
    g_PlayerFile.knownKind = kind;
    g_PlayerFile.known = stamp;
    g_PlayerFile.knownValid = true;
}

void ReadText(const char* text, uint32_t length) {
    // The line reader ignores the result of RememberMarked. Without this check a read with no
    // table would count as clean, and a later save could replace the file without its players.
    if (!ReservePlayerMemory()) {
        Report(kNoMemory, "not read: no memory for the table of players");
        g_PlayerFile.keepAsIs = true;
        return;
    }
    BadLines shown = {0};
    const PlayerLineListener listener = {LogBadLine, &shown};
    const uint32_t bad = ReadPlayerText(text, length, &listener);
    // A clean file is what is remembered, but for choices made since the
    // last save: a line an admin removed is forgotten. One with bad lines
    // may have lost good ones (a garbled edit): what the table knew of the
    // players it does not name stays.
    g_PlayerFile.keepAsIs = bad > 0;
    // Say the file lists A and B, while the table holds A, B and C saved and D unsaved: C is
    // forgotten, D stays, and the table counts as changed so that D gets written. With no D the
    // table equals the file and nothing is left to save.
    if (bad == 0) {
        ForgetUnmarked();
        if (!AnyUnsavedChoice())
            MarkPlayerMemorySaved();
        else
            g_PlayerMemory.changed = true;
    }
    // Cleared even after bad lines, so the next save that is held back by keepAsIs logs its own
    // line.
    g_PlayerFile.lastProblem = kNoProblem;
    // With 27 bad lines, 20 were shown one by one and this line reports 7 more.
    if (bad > kBadLinesShown)
        ENGINE_CONSOLE("[%s] Players file '%s': %u more lines not read\n", kLogTag, g_PlayerFile.path,
                       static_cast<unsigned>(bad - kBadLinesShown));
    if (bad > 0)
        ENGINE_CONSOLE("[%s] Players file '%s': %u players read, %u lines not read; the file is kept as it is "
                       "(not written) until it is mended\n",
                       kLogTag, g_PlayerFile.path, static_cast<unsigned>(RememberedCount()),
                       static_cast<unsigned>(bad));
}

void Read(const PlayerFileProbe& probe) {
    char* text = nullptr;
    uint32_t length = 0;
    PlayerFileStamp stamp = {};
    const PlayerFileLoad load = LoadPlayerFile(g_PlayerFile.path, &text, &length, &stamp);
    if (load == PlayerFileLoad::kLoaded) {
        ReadText(text, length);
        free(text);
        // Uses the stamp filled in by the load, not the one from the earlier probe. It is recorded
        // after bad lines too, so an unchanged bad file is not parsed again at each sync.
        Know(PlayerFileKind::kPlain, stamp);
        return;
    }
    // There is nothing to protect, so keepAsIs is dropped and a later save may create the file.
    if (load == PlayerFileLoad::kMissing) {
        g_PlayerFile.keepAsIs = false;
        Know(PlayerFileKind::kMissing, PlayerFileStamp());
        return;
    }
    // Whatever stands there stays, and so does the table; it is looked at
    // again when it changes.
    g_PlayerFile.keepAsIs = true;
    // No text was loaded, so the probe's result is remembered; without it each sync would try the
    // same file again.
    Know(probe.kind, probe.stamp);
    switch (load) {
    case PlayerFileLoad::kLink:
        Report(kLink, "is a link: not read, and not replaced");
        break;
    case PlayerFileLoad::kNotPlain:
        Report(kNotPlain, "is not a plain file: not read, and not replaced");
        break;
    case PlayerFileLoad::kTooLarge:
        Report(kTooLarge, "is larger than 16 MiB: not read, and not replaced");
        break;
    case PlayerFileLoad::kNoMemory:
        Report(kNoMemory, "not read: no memory for its text");
        break;
    default:
        Report(kCannotRead, "cannot be read: not read, and not replaced");
        break;
    }
}

// Stamps are compared for plain files only; for the other kinds the kind alone decides. A file
// known as missing and still missing is unchanged, and one that has appeared since is not.
bool StillAsKnown(const PlayerFileProbe& probe) {
    if (!g_PlayerFile.knownValid || probe.kind != g_PlayerFile.knownKind)
        return false;
    return probe.kind != PlayerFileKind::kPlain || probe.stamp == g_PlayerFile.known;
}

}  // namespace

bool RememberIsOn() {
    return SwitchIsOn(g_engfuncs.pfnCVarGetFloat(cvarname::kRemember));
}

// Checks one component at a time, the closing NUL ending the last one like a separator. For
// "cfg/../x" the separator at index 6 closes a component that began at 4, so its length is 2, both
// dots, and the name is refused. "cfg/..x" passes, as that component has length 3.
bool IsSafePlayerFileName(const char* name) {
    if (!name || name[0] == '\0' || IsSeparator(name[0]))
        return false;
    uint32_t length = 0;
    uint32_t componentStart = 0;
    for (;; ++length) {
        const char c = name[length];
        if (c == '\0' || IsSeparator(c)) {
            const uint32_t componentLength = length - componentStart;
            const char* component = name + componentStart;
            if (componentLength == 0)
                return false;  // "a//b", or a trailing separator: a folder
            if (component[0] == '.' && (componentLength == 1 || (componentLength == 2 && component[1] == '.')))
                return false;
            if (c == '\0')
                break;
            componentStart = length + 1;
            continue;
        }
        // The cast keeps bytes from 0x80 up from turning negative where char is signed, which
        // would refuse them as control characters.
        if (length >= kNameMax || c == ':' || static_cast<unsigned char>(c) < 0x20)
            return false;
    }
    return true;
}

void SyncPlayerFile() {
    if (!RememberIsOn())
        return;
    char path[kPlayerPathSize];
    if (!ChosenPath(path)) {
        // Unbinding stops a save from writing to the file used before, and makes the next accepted
        // name count as new.
        g_PlayerFile.path[0] = '\0';
        g_PlayerFile.knownValid = false;
        return;
    }
    // Must come before the comparison below, since a new path makes the old stamp invalid.
    Bind(path);
    const PlayerFileProbe probe = ProbePlayerFile(g_PlayerFile.path);
    if (!StillAsKnown(probe))
        Read(probe);
}

void SavePlayerFileIfChanged() {
    if (!RememberIsOn() || g_PlayerFile.path[0] == '\0' || !PlayerMemoryChanged())
        return;
    if (g_PlayerFile.keepAsIs) {
        Report(kKeptAsIs, "is kept as it is until it is mended: the players' choices are not written");
        return;
    }
    // The file is probed anew because it may have changed since the sync.
    const PlayerFileProbe probe = ProbePlayerFile(g_PlayerFile.path);
    if (probe.kind == PlayerFileKind::kLink) {
        Report(kLink, "is a link: not replaced, the players' choices are not written");
        return;
    }
    if (probe.kind == PlayerFileKind::kOther || probe.kind == PlayerFileKind::kUnknown) {
        Report(kNotPlain, "is not a plain file or cannot be looked at: the players' choices are not written");
        return;
    }
    // This also catches a file that was missing at the sync and has appeared since.
    if (!StillAsKnown(probe)) {
        Report(kChangedMeanwhile, "changed since it was read: not replaced, it is read at the next map start");
        return;
    }
    // Putting a new file at this name would leave the other names on the old contents.
    if (probe.kind == PlayerFileKind::kPlain && probe.links > 1) {
        Report(kOtherNames, "has other names (hard links): not replaced, the players' choices are not written");
        return;
    }
    PlayerFileStamp stamp = {};
    // Only kSaved clears the changed state. After a failure the choices stay unsaved and the next
    // save tries again.
    switch (SavePlayerFile(g_PlayerFile.path, &stamp)) {
    case PlayerFileSave::kSaved:
        MarkPlayerMemorySaved();
        // Without the new stamp the next sync would take this write for someone else's edit.
        Know(PlayerFileKind::kPlain, stamp);
        g_PlayerFile.lastProblem = kNoProblem;
        break;
    case PlayerFileSave::kCannotCreate:
        Report(kCannotCreate, "cannot be written: no new file can be made in its folder");
        break;
    case PlayerFileSave::kCannotWrite:
        Report(kCannotWrite, "cannot be written: writing the new file failed (is the disk full?)");
        break;
    case PlayerFileSave::kCannotReplace:
        Report(kCannotReplace, "cannot be written: the new file cannot replace it");
        break;
    }
}

// Only the file's bookkeeping is cleared; the table of players is left alone.
void ResetPlayerFileState() {
    g_PlayerFile = PlayerFileState();
}
