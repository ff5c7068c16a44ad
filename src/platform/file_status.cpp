// Must precede every system header: the 64-bit stat forms on 32-bit glibc.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include "platform/file_status.h"

#if !defined(_WIN32)
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__linux__) && defined(__i386__)
// syscall returns -1 and sets errno on failure, so callers see the same result as from fstat.
int StatusOf(int fd, FileStatus* status) {
    return static_cast<int>(syscall(SYS_fstat64, fd, status));
}

int LinkStatusOf(const char* name, FileStatus* status) {
    return static_cast<int>(syscall(SYS_lstat64, name, status));
}
#else
// Here FileStatus is struct stat, the type the library's own fstat and lstat fill.
int StatusOf(int fd, FileStatus* status) {
    return fstat(fd, status);
}

int LinkStatusOf(const char* name, FileStatus* status) {
    return lstat(name, status);
}
#endif

#endif
