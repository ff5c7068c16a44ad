// Records of the INI store and the helpers its files share. Not for clients:
// they use ini_store.h. The parser, the tests and fuzz targets may look here.
#pragma once

#include <cstdint>
#include <cstdio>

#include "config/ini_store.h"

constexpr uint32_t kIniBucketCount = 256;  // chains chosen by the hash's low byte

struct IniKey {
    char* name;             // trimmed, never empty; heap text owned by the store
    uint32_t valueOffset;   // of the value's first byte, in the text and the work copy
    uint32_t valueLength;   // 0 for an empty value
    IniKey* nextKey;
    IniKey* prevKey;
    uint32_t hash;
    IniKey* bucketNext;
    IniKey* bucketPrev;
};

struct IniSection {
    char* name;             // trimmed; "" for the section of keys before any header
    IniKey* firstKey;
    IniKey* lastKey;
    IniKey* currentKey;     // may be the store's missingKey
    IniSection* nextSection;
    IniSection* prevSection;
    uint32_t hash;
    IniKey* keyBuckets[kIniBucketCount];
    IniSection* bucketNext;
    IniSection* bucketPrev;
};

struct IniStore {
    char* path;
    FILE* workFile;
    IniSection* firstSection;
    IniSection* lastSection;
    IniSection* currentSection;    // may be &missingSection
    IniSection missingSection;     // made current by a failed section lookup
    IniKey missingKey;             // made current by a failed key lookup
    IniSection* sectionBuckets[kIniBucketCount];
    char* listBuffer;              // split value, elements NUL-separated
    char* listSeparators;          // null: list mode off
    char* listCursor;
    uint32_t listCount;
    uint32_t listIndex;
};

// Blanks as the store counts them: space, tab, LF, VT, FF, CR. Bytes 128-255
// are never blanks, whatever the locale.
inline bool IniIsBlank(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Both take over `name` (a malloc'ed text) whatever happens: it ends up in the
// index or is freed. IniAddSection makes the section current; IniAddKey works
// in the current section, makes the key its current key, and fails for an
// empty name or when no section is current.
IniSection* IniAddSection(IniStore* store, char* name);
IniKey* IniAddKey(IniStore* store, char* name);
IniSection* IniFindSection(const IniStore* store, const char* name);
IniKey* IniFindKey(const IniSection* section, const char* name);
void IniRemoveAllSections(IniStore* store);
// Frees the store and everything it owns; closes the work copy but leaves the
// file on disk (the caller decides whether to delete it).
void IniFreeStore(IniStore* store);

// Work copy name: `path` with its last byte replaced by '~', written into
// `out` (strlen(path) + 1 bytes). Returns false when there is no such name
// that differs from the path (empty path, or a path already ending in '~').
bool IniWorkCopyName(const char* path, char* out);

// The work copy at `name` (from IniWorkCopyName), open for reading and
// writing: always a new file of this process's own. A file or link of that
// name is removed first, never followed; null when the name cannot be freed
// or the file cannot be created (nothing is then left at the name).
FILE* IniCreateWorkCopy(const char* name);
// Closes the work copy and removes it; a name that meanwhile stands for
// another file (another process's copy) is left alone.
void IniDeleteWorkCopy(FILE* file, const char* name);

// File access that handles offsets up to 4 GiB where the platform allows.
FILE* IniFileOpen(const char* path, const char* mode);
int IniFileSeek(FILE* file, uint32_t offset);

// List mode: yields the element at the cursor and moves the cursor on, or
// null when there is none.
const char* IniListNext(IniStore* store);
void IniDiscardList(IniStore* store);

// Value of the current key in normal mode: -1 when nothing (or a placeholder)
// is selected; otherwise 0, with the work copy positioned at the value when
// its length is not 0.
int IniLocateValue(IniStore* store, const IniKey** key);
// IniGetString in normal mode, whatever the list mode: reads at most size - 1
// bytes of the current value, trims them, returns how many were read.
int IniReadValue(IniStore* store, char* buffer, uint32_t size);
