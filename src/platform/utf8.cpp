/*
 * Walks text from its start in whole units, each sized by lead byte and then checked.
 */
#include "platform/utf8.h"

size_t Utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so they yield 0.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

size_t Utf8UnitLength(const char* text) {
    if (text[0] == '\0')
        return 0;
    const size_t length = Utf8SequenceLength(static_cast<unsigned char>(text[0]));
    for (size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 1;  // broken off early: the terminator stops here too
    return length != 0 ? length : 1;
}

size_t FitUtf8(const char* text, size_t limit) {
    size_t kept = 0;
    while (text[kept] != '\0') {
        const size_t step = Utf8UnitLength(text + kept);
        // With limit 2, "a" plus a two-byte character stops here: 1 + 2 > 2, keeping 1.
        if (kept + step > limit)
            break;
        kept += step;
    }
    return kept;
}
