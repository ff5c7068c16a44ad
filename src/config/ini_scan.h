// Scanners that read a number or a word from the text of one value or list
// element. The text is either in memory or a span of the work copy read in
// small pieces, so a value of any length costs a fixed amount of memory and
// no byte outside the span is ever looked at. A NUL byte ends the text, as it
// ends the text that IniGetString returns.
#pragma once

#include <cstdint>
#include <cstdio>

struct IniTextReader {
    const char* memory;     // null when reading the work copy
    FILE* file;
    uint32_t remaining;     // bytes of the span not yet in `piece`
    uint32_t pieceLength;
    uint32_t piecePos;
    bool ended;
    char piece[256];
};

void IniReaderFromMemory(IniTextReader* reader, const char* text, uint32_t length);
// The file must already be positioned at the span's first byte.
void IniReaderFromFile(IniTextReader* reader, FILE* file, uint32_t length);

// Each returns true when a number (or a non-empty word) was read.
bool IniScanInt(IniTextReader* reader, int32_t* out);
bool IniScanDouble(IniTextReader* reader, double* out);
// Skips leading blanks and copies up to `capacity` bytes up to the next blank
// into `word` (not NUL-terminated); returns the number of bytes copied.
uint32_t IniScanWord(IniTextReader* reader, char* word, uint32_t capacity);
