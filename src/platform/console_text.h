// Texts of players (names, auth IDs) and of admins (command arguments) made
// fit for one line of a console table or reply.
#pragma once

#include <cstddef>

// Writes `text` (null reads as "") into `out`: every control byte (below
// 32, and 127) becomes '?', so no text can end or garble a console line; at
// most `width` characters are kept, a UTF-8 character counting once and
// never split; with `pad`, blanks follow up to `width` characters, so that
// columns stay aligned on a console that shows UTF-8. `out` is always
// terminated; it needs 4 * width + 1 bytes to hold every text whole.
void FitConsoleText(char* out, size_t size, const char* text, unsigned width, bool pad);

template <size_t N>
inline void FitConsoleText(char (&out)[N], const char* text, unsigned width, bool pad) {
    FitConsoleText(out, N, text, width, pad);
}
