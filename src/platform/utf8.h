// UTF-8 aware cutting of texts that a client or a console shows: a cut
// never splits a character.
#pragma once

#include <cstddef>

// The length of a UTF-8 sequence that starts with this byte, 0 when no
// sequence starts with it (a continuation byte, or a byte UTF-8 never uses).
size_t Utf8SequenceLength(unsigned char lead);

// The byte length of the whole UTF-8 character at `text` (a lead byte with
// as many continuation bytes as it announces), or 1 for a byte that starts
// no whole character. 0 at the terminator.
size_t Utf8UnitLength(const char* text);

// How many bytes of `text` to keep so that at most `limit` remain and no
// UTF-8 character is split: a character that would not fit whole is left out
// with everything after it. Bytes that form no whole character (a stray
// continuation byte, a lead byte short of its continuation bytes, a byte
// UTF-8 never uses) are no character a client could draw anyway; each counts
// as a unit of one byte and may be cut after, so a text that is not UTF-8 at
// all is cut at the limit as plain bytes are.
size_t FitUtf8(const char* text, size_t limit);
