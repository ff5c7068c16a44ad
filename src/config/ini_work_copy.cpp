// The work copy beside the INI file: always a new file of this process's own.
//
// Whatever stands at its name beforehand is removed, never followed: opening
// the name for writing would write through a symbolic link (one pointing at
// server.cfg would get the INI's text) or into a file hard-linked elsewhere.
// Two server processes run from one install load the INI at the same moment
// (several ports on one machine); each must read only its own copy, so the
// copy is created exclusively, and each process keeps reading the file it
// created even after the other has taken the name for its own copy.
//
// Must precede every system header: on 32-bit glibc it gives open its 64-bit
// form (files of large file systems).
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include <cstdio>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "config/ini_records.h"
#include "platform/file_status.h"

namespace {

// Another process may create the name between our removal and our create;
// a few rounds settle that without ever looping for good.
constexpr int kCreateAttempts = 8;

}  // namespace

#if defined(_WIN32)

namespace {

// Frees the name. What stands there is renamed to a name of this process's
// own and deleted under it: a link is renamed and deleted itself, never its
// target. Another process's live copy can be renamed too (it is opened with
// delete sharing); it keeps serving that process's reads, and goes when that
// process closes it. A link to a folder (or a junction) is removed itself;
// a real folder is left alone and fails.
bool FreeName(const char* name) {
    const DWORD attributes = GetFileAttributesA(name);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && RemoveDirectoryA(name);

    static unsigned asideCount = 0;
    const size_t length = strlen(name) + 32;
    char* aside = static_cast<char*>(malloc(length));
    if (!aside)
        return false;
    snprintf(aside, length, "%s.%lu.%u", name, static_cast<unsigned long>(GetCurrentProcessId()), asideCount++);
    bool freed = true;
    if (!MoveFileExA(name, aside, 0)) {
        freed = GetLastError() == ERROR_FILE_NOT_FOUND;  // gone meanwhile
    } else if (!DeleteFileA(aside)) {
        // A file that cannot be deleted (read-only, or open without delete
        // sharing) goes back where it was; the open then fails.
        MoveFileExA(aside, name, 0);
        freed = false;
    }
    free(aside);
    return freed;
}

}  // namespace

FILE* IniCreateWorkCopy(const char* name) {
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        if (!FreeName(name))
            return nullptr;
        // CREATE_NEW fails on any existing name, a link included. Others may
        // read the copy and move it out of the way, never write it. Delete on
        // close removes the copy under whatever name it has by then, so
        // closing never touches a name that another process has taken.
        const HANDLE handle = CreateFileA(
            name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
                continue;
            return nullptr;
        }
        const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
        if (fd < 0) {
            CloseHandle(handle);
            return nullptr;
        }
        FILE* file = _fdopen(fd, "w+b");
        if (!file)
            _close(fd);
        return file;
    }
    return nullptr;
}

void IniDeleteWorkCopy(FILE* file, const char* /*name*/) {
    fclose(file);  // delete on close
}

#else

namespace {

bool NamesThisFile(int fd, const char* name) {
    FileStatus mine;
    FileStatus there;
    return StatusOf(fd, &mine) == 0 && LinkStatusOf(name, &there) == 0 && mine.st_dev == there.st_dev &&
           mine.st_ino == there.st_ino;
}

}  // namespace

FILE* IniCreateWorkCopy(const char* name) {
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        // unlink removes a link itself, never its target, and fails on a
        // folder, which then stays and fails the open.
        if (unlink(name) != 0 && errno != ENOENT)
            return nullptr;
        const int fd = open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;  // another process's copy, made since our unlink
            return nullptr;
        }
        FILE* file = fdopen(fd, "w+b");
        if (!file) {
            if (NamesThisFile(fd, name))
                unlink(name);
            close(fd);
        }
        return file;
    }
    return nullptr;
}

void IniDeleteWorkCopy(FILE* file, const char* name) {
    // Compared while the copy is still open, so that its inode number cannot
    // have gone to another file. Another process may still take the name
    // between the check and the unlink; it then loses only the name, not its
    // copy, which it keeps reading, and its own close finds nothing to delete.
    if (NamesThisFile(fileno(file), name))
        unlink(name);
    fclose(file);
}

#endif
