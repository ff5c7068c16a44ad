// Number and word scanners for the typed readers. They never call the C
// library's locale-dependent parsers on the raw text: integers are converted
// here, and a decimal number is rewritten as "<digits>e<exponent>", a form
// that has no decimal point, before strtod turns it into a double.
#include <cfloat>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "config/ini_records.h"
#include "config/ini_scan.h"
#include "platform/numbers.h"

namespace {

// Enough significant digits to round every decimal text correctly: halfway
// points between doubles have at most 767 of them. Digits beyond are
// remembered as one sticky digit.
constexpr int kMaxDigits = 800;
// Any exponent beyond this over- or underflows whatever the digits are.
constexpr int64_t kExponentLimit = 100000;

int Peek(IniTextReader* r) {
    if (r->ended)
        return -1;
    if (r->piecePos == r->pieceLength) {
        if (!r->file || r->remaining == 0) {
            r->ended = true;
            return -1;
        }
        uint32_t want = r->remaining < sizeof(r->piece) ? r->remaining : sizeof(r->piece);
        size_t got = fread(r->piece, 1, want, r->file);
        if (got == 0) {
            r->ended = true;
            return -1;
        }
        r->remaining -= static_cast<uint32_t>(got);
        r->pieceLength = static_cast<uint32_t>(got);
        r->piecePos = 0;
    }
    const unsigned char c = static_cast<unsigned char>(
        r->memory ? r->memory[r->piecePos] : r->piece[r->piecePos]);
    if (c == '\0') {
        r->ended = true;
        return -1;
    }
    return c;
}

void Advance(IniTextReader* r) {
    ++r->piecePos;
}

void SkipBlanks(IniTextReader* r) {
    int c;
    while ((c = Peek(r)) >= 0 && IniIsBlank(static_cast<unsigned char>(c)))
        Advance(r);
}

// Returns -1, 0 or +1 for '-', none, '+' and consumes it.
int ReadSign(IniTextReader* r) {
    const int c = Peek(r);
    if (c == '-' || c == '+') {
        Advance(r);
        return c == '-' ? -1 : 1;
    }
    return 0;
}

}  // namespace

void IniReaderFromMemory(IniTextReader* reader, const char* text, uint32_t length) {
    memset(reader, 0, offsetof(IniTextReader, piece));
    reader->memory = text;
    reader->pieceLength = text ? length : 0;
}

void IniReaderFromFile(IniTextReader* reader, FILE* file, uint32_t length) {
    memset(reader, 0, offsetof(IniTextReader, piece));
    reader->file = file;
    reader->remaining = file ? length : 0;
}

bool IniScanInt(IniTextReader* r, int32_t* out) {
    struct {
        IniTextReader* reader;
        int Peek() const { return ::Peek(reader); }
        void Advance() { ::Advance(reader); }
    } source{r};
    return ScanInt32(source, out);
}

bool IniScanDouble(IniTextReader* r, double* out) {
    SkipBlanks(r);
    const bool negative = ReadSign(r) < 0;

    // value = digits * 10^exponent, leading zeros dropped.
    char text[kMaxDigits + 32];
    int digitCount = 0;
    int64_t exponent = 0;
    bool sawDigit = false;
    bool droppedNonZero = false;
    int c;
    while (IsAsciiDigit(c = Peek(r))) {
        sawDigit = true;
        if (digitCount < kMaxDigits) {
            if (digitCount > 0 || c != '0')
                text[1 + digitCount++] = static_cast<char>(c);
        } else {
            ++exponent;
            droppedNonZero |= c != '0';
        }
        Advance(r);
    }
    if (c == '.') {
        Advance(r);
        while (IsAsciiDigit(c = Peek(r))) {
            sawDigit = true;
            if (digitCount < kMaxDigits) {
                if (digitCount > 0 || c != '0')
                    text[1 + digitCount++] = static_cast<char>(c);
                --exponent;
            } else {
                droppedNonZero |= c != '0';
            }
            Advance(r);
        }
    }
    if (!sawDigit)
        return false;

    // An 'e' not followed by digits is not part of the number.
    if (c == 'e' || c == 'E') {
        Advance(r);
        const int sign = ReadSign(r) < 0 ? -1 : 1;
        int64_t written = 0;
        while (IsAsciiDigit(c = Peek(r))) {
            if (written < kExponentLimit * 10)
                written = written * 10 + (c - '0');
            Advance(r);
        }
        exponent += sign * written;
    }

    if (digitCount == 0) {
        *out = negative ? -0.0 : 0.0;
        return true;
    }
    if (droppedNonZero) {
        text[1 + digitCount++] = '1';
        --exponent;
    }
    if (exponent > kExponentLimit)
        exponent = kExponentLimit;
    else if (exponent < -kExponentLimit)
        exponent = -kExponentLimit;

    text[0] = negative ? '-' : '+';
    char* p = text + 1 + digitCount;
    *p++ = 'e';
    if (exponent < 0) {
        *p++ = '-';
        exponent = -exponent;
    }
    uint32_t magnitude = static_cast<uint32_t>(exponent);  // at most kExponentLimit
    char reversed[8];
    int n = 0;
    do {
        reversed[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    while (n > 0)
        *p++ = reversed[--n];
    *p = '\0';

    double value = strtod(text, nullptr);
    // Overflow gives an infinity; the store hands out finite numbers only.
    if (value > DBL_MAX || value < -DBL_MAX)
        value = value < 0 ? -DBL_MAX : DBL_MAX;
    *out = value;
    return true;
}

uint32_t IniScanWord(IniTextReader* r, char* word, uint32_t capacity) {
    SkipBlanks(r);
    uint32_t length = 0;
    int c;
    while (length < capacity && (c = Peek(r)) >= 0 && !IniIsBlank(static_cast<unsigned char>(c))) {
        word[length++] = static_cast<char>(c);
        Advance(r);
    }
    return length;
}
