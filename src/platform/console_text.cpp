/*
 * Copies text one UTF-8 unit at a time until the width, the text's end or the buffer stops it,
 * then pads.
 */
#include "platform/console_text.h"

#include "platform/utf8.h"

void FitConsoleText(char* out, size_t size, const char* text, unsigned width, bool pad) {
    if (size == 0)
        return;
    if (text == nullptr)
        text = "";
    size_t used = 0;
    unsigned characters = 0;
    while (characters < width && *text != '\0') {
        const size_t step = Utf8UnitLength(text);
        // A unit goes in whole or not at all, leaving a byte for the terminator: size 4 with 2
        // used refuses a two-byte unit.
        if (used + step >= size)
            break;
        for (size_t i = 0; i < step; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            out[used++] = (c < 32 || c == 127) ? '?' : static_cast<char>(c);
        }
        text += step;
        ++characters;
    }
    for (; pad && characters < width && used + 1 < size; ++characters)
        out[used++] = ' ';
    out[used] = '\0';
}
