// The players file: the remembered choices (player_memory.h) as a text an
// admin can read, edit or delete.
//
//   emberline_players 1
//   # auth ID, laser on|off, view show|hide; the player seen longest ago first
//   STEAM_0:1:2345678 on show
//   STEAM_0:0:8765432 off hide
//
// The first line that is neither blank nor a comment ('#') is the version
// line; every other such line is one player. Lines are read in order, so
// the last line is the player seen most recently.
//
// Reading never follows a link at the file's name; writing makes a new file
// of this process's own beside it and renames that over the old one, so a
// reader (another server on the same install, an admin's editor) finds the
// old file or the new one, never half of one.
#pragma once

#include <cstdint>
#include <cstdio>

#include "config/player_memory.h"

constexpr const char* kPlayerFileVersionLine = "emberline_players 1";
// Longer lines (without their line end) are not read.
constexpr uint32_t kPlayerLineMax = 127;
// A larger file is not read at all: 65,536 players need about a third of it.
constexpr uint32_t kPlayerFileMaxBytes = 16u * 1024u * 1024u;

enum class PlayerLineProblem : uint8_t {
    kGarbled,         // not "ID on|off show|hide"
    kTooLong,         // longer than kPlayerLineMax
    kNoVersionLine,   // the first line read is no version line: nothing after it is read
    kUnknownVersion,  // a version this plug-in does not know: nothing after it is read
    kSharedId,        // an ID many players share, never remembered
    kDuplicate,       // an ID already read on an earlier line
};

struct PlayerLineListener {
    void (*badLine)(void* context, uint32_t lineNumber, PlayerLineProblem problem);
    void* context;
};

// What a problem means, for a log line ("garbled (want ...)").
const char* DescribeLineProblem(PlayerLineProblem problem);

// Reads the text of a players file into the table: each player line read
// replaces what the table holds for that ID and is marked (player_memory.h),
// so that afterwards ForgetUnmarked leaves exactly the file's players. Every
// line not read is told to the listener (which may be null). Returns the
// number of such lines.
uint32_t ReadPlayerText(const char* text, uint32_t length, const PlayerLineListener* listener);

// Writes the whole table as a players file. False on a write error.
bool WritePlayerText(FILE* file);

// What stands at a file's name, the name itself looked at (a link is not
// followed). Two stamps are equal when the file was neither replaced nor
// written in between.
struct PlayerFileStamp {
    uint64_t size;
    int64_t modifiedSeconds;
    int64_t modifiedFraction;
    uint64_t fileId;
    uint64_t deviceId;

    bool operator==(const PlayerFileStamp& o) const {
        return size == o.size && modifiedSeconds == o.modifiedSeconds && modifiedFraction == o.modifiedFraction &&
               fileId == o.fileId && deviceId == o.deviceId;
    }
    bool operator!=(const PlayerFileStamp& o) const { return !(*this == o); }
};

enum class PlayerFileKind : uint8_t {
    kMissing,
    kPlain,    // a regular file
    kLink,     // a symbolic link (on Windows any reparse point)
    kOther,    // a folder, a device, a pipe ...
    kUnknown,  // the look failed (no access to the folder, say)
};

struct PlayerFileProbe {
    PlayerFileKind kind;
    uint32_t links;         // names of a plain file (hard links)
    PlayerFileStamp stamp;  // all zero unless kPlain
};

PlayerFileProbe ProbePlayerFile(const char* path);

enum class PlayerFileLoad : uint8_t {
    kLoaded,
    kMissing,
    kLink,
    kNotPlain,
    kTooLarge,
    kFailed,
    kNoMemory,
};

// The whole file as text (malloc'ed, NUL-terminated, freed by the caller)
// with its stamp. Nothing is allocated unless kLoaded.
PlayerFileLoad LoadPlayerFile(const char* path, char** text, uint32_t* length, PlayerFileStamp* stamp);

enum class PlayerFileSave : uint8_t {
    kSaved,
    kCannotCreate,   // no new file beside the old one (folder missing or not writable)
    kCannotWrite,    // writing or flushing the new file failed (disk full, say)
    kCannotReplace,  // the rename over the old name failed
};

// Writes the table to a new file of this process's own beside `path`,
// flushes it to the disk and renames it over `path`; the new file's stamp
// goes to `stamp`. On failure the new file is removed and `path` is as it
// was. The caller has checked what stands at `path`.
PlayerFileSave SavePlayerFile(const char* path, PlayerFileStamp* stamp);
