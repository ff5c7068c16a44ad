// The players file on the disk: what stands at its name, the whole file
// read, and a new file written beside it and renamed over it.
//
// A link at the name is never followed: reading opens the name itself and
// refuses a link, and the caller refuses to replace one (ProbePlayerFile).
// The new file is created exclusively under a name of this process's own
// (the process id and a count), so two servers writing at one moment each
// write their own file, and the last rename leaves one whole file.
//
// Must precede every system header: on 32-bit glibc it gives open its 64-bit
// form (files of large file systems).
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "config/player_file.h"
#include "platform/file_status.h"

namespace {

// Another process (or a file left behind by a crash) may hold a name; a few
// further counts settle that without ever looping for good.
constexpr int kCreateAttempts = 8;
constexpr size_t kNewNameExtra = 48;

unsigned g_NewFileCount = 0;

// The size is the one the file had when opened; a file that grows meanwhile
// is read to that size, one that shrinks is a failed read.
PlayerFileLoad ReadWhole(FILE* file, uint64_t size, char** text, uint32_t* length) {
    const size_t bytes = static_cast<size_t>(size);
    char* buffer = static_cast<char*>(malloc(bytes + 1));
    if (!buffer)
        return PlayerFileLoad::kNoMemory;
    const size_t got = bytes > 0 ? fread(buffer, 1, bytes, file) : 0;
    if (got != bytes || ferror(file)) {
        free(buffer);
        return PlayerFileLoad::kFailed;
    }
    buffer[bytes] = '\0';
    *text = buffer;
    *length = static_cast<uint32_t>(bytes);
    return PlayerFileLoad::kLoaded;
}

// The opened plain file read whole and closed; `found`, its stamp when it
// was opened, is given back only with the text.
PlayerFileLoad ReadWholeAndClose(FILE* file, const PlayerFileStamp& found, char** text, uint32_t* length,
                                 PlayerFileStamp* stamp) {
    const PlayerFileLoad read = ReadWhole(file, found.size, text, length);
    fclose(file);
    if (read == PlayerFileLoad::kLoaded)
        *stamp = found;
    return read;
}

}  // namespace

#if defined(_WIN32)

namespace {

uint64_t Join(DWORD high, DWORD low) {
    return (static_cast<uint64_t>(high) << 32) | low;
}

PlayerFileStamp StampOf(const BY_HANDLE_FILE_INFORMATION& info) {
    PlayerFileStamp s = {};
    s.size = Join(info.nFileSizeHigh, info.nFileSizeLow);
    s.modifiedSeconds = static_cast<int64_t>(Join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime));
    s.fileId = Join(info.nFileIndexHigh, info.nFileIndexLow);
    s.deviceId = info.dwVolumeSerialNumber;
    return s;
}

// The name itself, a reparse point (link, junction) not followed.
HANDLE OpenName(const char* path, DWORD access) {
    return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool IsMissingError(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

PlayerFileKind KindOf(const BY_HANDLE_FILE_INFORMATION& info) {
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return PlayerFileKind::kLink;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return PlayerFileKind::kOther;
    return PlayerFileKind::kPlain;
}

}  // namespace

PlayerFileProbe ProbePlayerFile(const char* path) {
    PlayerFileProbe probe = {};
    const HANDLE handle = OpenName(path, 0);
    if (handle == INVALID_HANDLE_VALUE) {
        probe.kind = IsMissingError(GetLastError()) ? PlayerFileKind::kMissing : PlayerFileKind::kUnknown;
        return probe;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) {
        CloseHandle(handle);
        probe.kind = PlayerFileKind::kUnknown;
        return probe;
    }
    CloseHandle(handle);
    probe.kind = KindOf(info);
    if (probe.kind == PlayerFileKind::kPlain) {
        probe.links = info.nNumberOfLinks;
        probe.stamp = StampOf(info);
    }
    return probe;
}

PlayerFileLoad LoadPlayerFile(const char* path, char** text, uint32_t* length, PlayerFileStamp* stamp) {
    const HANDLE handle = OpenName(path, GENERIC_READ);
    if (handle == INVALID_HANDLE_VALUE)
        return IsMissingError(GetLastError()) ? PlayerFileLoad::kMissing : PlayerFileLoad::kFailed;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) {
        CloseHandle(handle);
        return PlayerFileLoad::kFailed;
    }
    const PlayerFileKind kind = KindOf(info);
    if (kind != PlayerFileKind::kPlain || GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return kind == PlayerFileKind::kLink ? PlayerFileLoad::kLink : PlayerFileLoad::kNotPlain;
    }
    const PlayerFileStamp found = StampOf(info);
    if (found.size > kPlayerFileMaxBytes) {
        CloseHandle(handle);
        return PlayerFileLoad::kTooLarge;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return PlayerFileLoad::kFailed;
    }
    FILE* file = _fdopen(fd, "rb");
    if (!file) {
        _close(fd);
        return PlayerFileLoad::kFailed;
    }
    return ReadWholeAndClose(file, found, text, length, stamp);
}

PlayerFileSave SavePlayerFile(const char* path, PlayerFileStamp* stamp) {
    const size_t size = strlen(path) + kNewNameExtra;
    char* newName = static_cast<char*>(malloc(size));
    if (!newName)
        return PlayerFileSave::kCannotCreate;
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < kCreateAttempts && handle == INVALID_HANDLE_VALUE; ++attempt) {
        snprintf(newName, size, "%s.%lu.%u.new", path, static_cast<unsigned long>(GetCurrentProcessId()),
                 g_NewFileCount++);
        // CREATE_NEW fails on any existing name, a link included.
        handle = CreateFileA(newName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                             nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
                break;
        }
    }
    if (handle == INVALID_HANDLE_VALUE) {
        free(newName);
        return PlayerFileSave::kCannotCreate;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    FILE* file = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
    if (!file) {
        if (fd >= 0)
            _close(fd);
        else
            CloseHandle(handle);
        DeleteFileA(newName);
        free(newName);
        return PlayerFileSave::kCannotCreate;
    }
    BY_HANDLE_FILE_INFORMATION info;
    bool written = WritePlayerText(file) && fflush(file) == 0 && FlushFileBuffers(handle) &&
                   GetFileInformationByHandle(handle, &info);
    if (fclose(file) != 0)
        written = false;
    PlayerFileSave result = PlayerFileSave::kCannotWrite;
    if (written) {
        result = MoveFileExA(newName, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                     ? PlayerFileSave::kSaved
                     : PlayerFileSave::kCannotReplace;
    }
    if (result == PlayerFileSave::kSaved)
        *stamp = StampOf(info);
    else
        DeleteFileA(newName);
    free(newName);
    return result;
}

#else

namespace {

PlayerFileStamp StampOf(const FileStatus& status) {
    PlayerFileStamp s = {};
    s.size = static_cast<uint64_t>(status.st_size);
    s.modifiedSeconds = static_cast<int64_t>(status.st_mtim.tv_sec);
    s.modifiedFraction = static_cast<int64_t>(status.st_mtim.tv_nsec);
    s.fileId = static_cast<uint64_t>(status.st_ino);
    s.deviceId = static_cast<uint64_t>(status.st_dev);
    return s;
}

}  // namespace

PlayerFileProbe ProbePlayerFile(const char* path) {
    PlayerFileProbe probe = {};
    FileStatus status;
    if (LinkStatusOf(path, &status) != 0) {
        probe.kind = errno == ENOENT || errno == ENOTDIR ? PlayerFileKind::kMissing : PlayerFileKind::kUnknown;
        return probe;
    }
    if (S_ISLNK(status.st_mode)) {
        probe.kind = PlayerFileKind::kLink;
    } else if (!S_ISREG(status.st_mode)) {
        probe.kind = PlayerFileKind::kOther;
    } else {
        probe.kind = PlayerFileKind::kPlain;
        probe.links = static_cast<uint32_t>(status.st_nlink);
        probe.stamp = StampOf(status);
    }
    return probe;
}

PlayerFileLoad LoadPlayerFile(const char* path, char** text, uint32_t* length, PlayerFileStamp* stamp) {
    // O_NONBLOCK: a pipe at the name must not hold the server up; it is
    // refused below as not a plain file.
    const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return PlayerFileLoad::kMissing;
        return errno == ELOOP ? PlayerFileLoad::kLink : PlayerFileLoad::kFailed;
    }
    FileStatus status;
    if (StatusOf(fd, &status) != 0) {
        close(fd);
        return PlayerFileLoad::kFailed;
    }
    if (!S_ISREG(status.st_mode)) {
        close(fd);
        return PlayerFileLoad::kNotPlain;
    }
    const PlayerFileStamp found = StampOf(status);
    if (found.size > kPlayerFileMaxBytes) {
        close(fd);
        return PlayerFileLoad::kTooLarge;
    }
    FILE* file = fdopen(fd, "rb");
    if (!file) {
        close(fd);
        return PlayerFileLoad::kFailed;
    }
    return ReadWholeAndClose(file, found, text, length, stamp);
}

PlayerFileSave SavePlayerFile(const char* path, PlayerFileStamp* stamp) {
    const size_t size = strlen(path) + kNewNameExtra;
    char* newName = static_cast<char*>(malloc(size));
    if (!newName)
        return PlayerFileSave::kCannotCreate;
    // The new file keeps the old one's permissions (an admin may have made
    // it private), as far as the umask allows.
    FileStatus old;
    const mode_t mode = LinkStatusOf(path, &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 0777) : 0644;
    int fd = -1;
    for (int attempt = 0; attempt < kCreateAttempts && fd < 0; ++attempt) {
        snprintf(newName, size, "%s.%ld.%u.new", path, static_cast<long>(getpid()), g_NewFileCount++);
        // O_EXCL fails on any existing name, a link included: what stands
        // there belongs to someone else and is left alone.
        fd = open(newName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        free(newName);
        return PlayerFileSave::kCannotCreate;
    }
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        unlink(newName);
        free(newName);
        return PlayerFileSave::kCannotCreate;
    }
    FileStatus status;
    bool written = WritePlayerText(file) && fflush(file) == 0 && fsync(fd) == 0 && StatusOf(fd, &status) == 0;
    if (fclose(file) != 0)
        written = false;
    PlayerFileSave result = PlayerFileSave::kCannotWrite;
    if (written)
        result = rename(newName, path) == 0 ? PlayerFileSave::kSaved : PlayerFileSave::kCannotReplace;
    if (result == PlayerFileSave::kSaved)
        *stamp = StampOf(status);
    else
        unlink(newName);
    free(newName);
    return result;
}

#endif
