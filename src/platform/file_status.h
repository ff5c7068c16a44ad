// The status of a file by descriptor and of a name itself (a link not
// followed), on POSIX systems, without the glibc symbols that servers'
// older glibc lacks.
#pragma once

#if !defined(_WIN32)
#include <sys/stat.h>

#if defined(__linux__) && defined(__i386__)
// glibc 2.33 made fstat and lstat symbols of their own, which the older glibc
// of many servers lacks. On 32-bit x86 glibc's struct stat64 is the kernel's
// own layout, so the two system calls fill it directly, with no glibc symbol
// beyond syscall itself.
using FileStatus = struct stat64;
#else
using FileStatus = struct stat;
#endif

int StatusOf(int fd, FileStatus* status);
int LinkStatusOf(const char* name, FileStatus* status);

#endif
