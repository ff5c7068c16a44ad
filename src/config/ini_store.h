// INI store: reads one INI-style text file through a handle.
//
// What it is. IniOpen parses the file once and keeps an index of its section
// names, key names and, for every key, where its value lies in the text
// (offset and length). Values are never kept in memory: while parsing, every
// byte of the text is copied into a work copy beside the file (the same path
// with its last character replaced by '~', e.g. emberline_mm.in~), and each
// read seeks the work copy. The work copy exists exactly while the handle is
// open; the file itself is never written. Names are exact and case-sensitive.
//
// Calling order:
//   IniStore* s = IniOpen(path, "r", ";");      // nullptr: no file, no store
//   IniSelectSection(s, "cstrike");             // then
//   IniSelectKey(s, "DefaultWidth");            // then one or more reads:
//   IniGetDouble(s, &value);
//   IniSetListSeparators(s, ":,");              // list mode: a value such as
//   IniSelectKey(s, "DefaultColor");            // 255:0:0 is read element by
//   if (IniListSelect(s, 0) == 0) IniGetInt(s, &red);   // element
//   IniSetListSeparators(s, "");                // whole values again
//   IniClose(s);
//
// A failed selection makes an empty placeholder current, so every read after
// it fails until the next successful selection; nothing is left over from the
// section or key selected before.
//
// Every function returns 0 on success and -1 on failure unless noted; a null
// handle or a null output pointer is a failure. Single-threaded: one handle is
// used by one thread at a time.
#pragma once

#include <cstdint>

struct IniStore;

// mode: only its first character counts. 'r' and 'a' need an existing file;
// 'w' creates a missing file empty. The existing file is never changed.
// commentMarker: text that starts a comment running to the end of the line,
// recognised at the start of a line, right after a key's '=' and after any
// blank within a value (";" for the usual files). Null or "" means the file
// has no comments. Returns nullptr on failure, leaving no work copy behind
// (a file that mode 'w' has just created stays, empty).
// The work copy needs write access to the file's folder. It is always a new
// file of its own: a file or link that already has its name is removed first
// (a link itself, never what it points to), and close removes the copy only
// while the name is still its own, so two processes opening the same file at
// once each read their own copy.
// A path whose last character is already '~' is refused, because its work
// copy would be the file itself.
IniStore* IniOpen(const char* path, const char* mode, const char* commentMarker);

// Releases everything and deletes the work copy. Returns 0 (-1 for null).
int IniClose(IniStore* store);

// 0 when the section exists. "" names the section of keys before any header.
int IniSelectSection(IniStore* store, const char* name);
// 0 when the key exists in the current section.
int IniSelectKey(IniStore* store, const char* name);

// Reads the current key's value (or, in list mode, the element at the cursor,
// moving the cursor on). The text is cut to size - 1 bytes first and then
// trimmed of blanks at both ends; a NUL byte in the value ends the text.
// Returns the number of bytes taken before trimming (at most size - 1).
int IniGetString(IniStore* store, char* buffer, uint32_t size);

// Numbers. Both return 0 whenever there is a value or element to read, even
// when it holds no number; the target is then left as it was, so a caller
// presets it. Leading blanks and a sign are accepted, and the number is the
// longest prefix that reads as one ("42abc" is 42, "0x1F" is 0).
// IniGetInt: decimal digits only; values beyond the 32-bit range are clamped
// to INT32_MIN / INT32_MAX.
// IniGetDouble: decimal number with optional fraction and exponent, always
// with '.' as decimal point whatever the C locale. "inf", "nan" and
// hexadecimal forms are not numbers; a magnitude too large for a double reads
// as +/-DBL_MAX, so the target only ever receives finite values.
int IniGetInt(IniStore* store, int32_t* target);
int IniGetDouble(IniStore* store, double* target);

// First word (at most 5 bytes, case ignored): "1"/"true" give 1, "0"/"false"
// give 0 ("falsehood" counts as false). Any other word returns -1 and leaves
// the target unchanged.
int IniGetBool(IniStore* store, int32_t* target);

// List mode is on while the separators are a non-empty text; every character
// splits on its own, except that a run of blank separators counts once and
// blank separators next to another separator or the end do not split.
// Null or "" leaves list mode. Returns -1 only when memory runs out.
int IniSetListSeparators(IniStore* store, const char* separators);
// Splits the current value afresh and puts the cursor on element 0. Returns
// the number of elements: 0 for an empty value (in either mode), -1 when no
// key is selected or list mode is off.
int IniListCount(IniStore* store);
// Puts the cursor on element number `element` (from 0). -1, cursor unmoved,
// when there is no such element.
int IniListSelect(IniStore* store, uint32_t element);

// CRC-32 (the PNG/zlib one) of a name; 0 for "" and for null.
uint32_t IniHash(const char* name);
// Removes blanks (space, \t, \n, \v, \f, \r) at both ends, in place.
void IniTrim(char* text);
