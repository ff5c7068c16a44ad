// File access for the INI store. Offsets in the text are unsigned 32-bit, so
// a file may be up to 4 GiB; on 32-bit hosts that needs the large-file
// variants of fopen and fseek, which only this file has to know about.
//
// Must precede every system header: on 32-bit glibc it turns fopen and fseeko
// into their 64-bit offset forms.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif

#include <cstdio>

#if !defined(_WIN32)
#include <sys/types.h>
#endif

#include "config/ini_records.h"

FILE* IniFileOpen(const char* path, const char* mode) {
    return fopen(path, mode);
}

int IniFileSeek(FILE* file, uint32_t offset) {
#if defined(_MSC_VER)
    return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0 ? 0 : -1;
#elif defined(_WIN32)
    return fseeko64(file, static_cast<_off64_t>(offset), SEEK_SET) == 0 ? 0 : -1;
#else
    // A platform whose off_t stayed 32-bit can only reach the first 2 GiB.
    if (sizeof(off_t) < 8 && offset > 0x7FFFFFFFu)
        return -1;
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 ? 0 : -1;
#endif
}
