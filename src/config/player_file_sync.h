// Which players file the remembered choices belong to, when it is read and
// when written, and the console lines about it. Nothing here runs unless
// emberline_remember is on, and nothing in a per-frame path.
//
// The file is named by emberline_players_file, relative to the mod folder; a
// name that would leave the mod folder is refused. It is read at attach and
// at map starts when it changed since it was last read or written (a missing
// file leaves the table as it is); at a map end and at unload it is read the
// same way, the players still in the server are recorded on top, and the
// table is written when it changed. A file read with bad lines, or one that
// could not be read, is kept as it is until it changes: it is not replaced.
#pragma once

#include <cstdint>

#include "config/player_file.h"

constexpr uint32_t kPlayerPathSize = 512;

struct PlayerFileState {
    char path[kPlayerPathSize];  // the file the table belongs to, "" while none
    PlayerFileKind knownKind;    // what stood at the name when last read or written
    PlayerFileStamp known;
    bool knownValid;             // false until the bound file has been looked at
    bool keepAsIs;               // not to be replaced until it changes
    uint8_t lastProblem;         // the problem last logged; each is logged once
    char refusedName[kPlayerPathSize];  // the cvar's text last refused, logged once
    bool refusedLogged;
};

extern PlayerFileState g_PlayerFile;

// Whether emberline_remember is on, asked of the engine.
bool RememberIsOn();

// A name relative to the mod folder that stays inside it: not empty, not
// absolute, no drive or stream (':'), no "." or ".." component, no empty
// component, no control character, shorter than 256 characters.
bool IsSafePlayerFileName(const char* name);

// At attach, at map start and before a save: binds the file the cvar names
// and reads it when it is new or changed.
void SyncPlayerFile();

// At a map end and at unload, after the players are recorded: writes the
// table when it changed since it was read or written.
void SavePlayerFileIfChanged();

// The state at load: no file bound.
void ResetPlayerFileState();
