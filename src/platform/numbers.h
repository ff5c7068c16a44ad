// Small number helpers with no engine in them, shared by every folder (the
// INI store too): the smaller and larger of two values, and the one reader
// of a decimal integer.
#pragma once

#include <cstdint>

// The smaller and the larger of two values. Where neither is smaller (equal
// values, +0 and -0, a NaN) the first is returned.
template <typename T>
inline T Smaller(T a, T b) {
    return b < a ? b : a;
}
template <typename T>
inline T Larger(T a, T b) {
    return b > a ? b : a;
}

inline bool IsAsciiBlank(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
inline bool IsAsciiDigit(int c) {
    return c >= '0' && c <= '9';
}

// Reads a decimal integer the way "%d" does in the C locale: blanks (space,
// \t, \n, \v, \f, \r), an optional sign, then digits; a number beyond the
// int32 range saturates. `text` is any source with int Peek() (the next
// byte, or -1 where the text ends) and void Advance(). Returns false, with
// *out untouched, when no digit follows the sign.
template <typename Text>
bool ScanInt32(Text& text, int32_t* out) {
    while (IsAsciiBlank(text.Peek()))
        text.Advance();
    const int sign = text.Peek();
    const bool negative = sign == '-';
    if (sign == '-' || sign == '+')
        text.Advance();
    if (!IsAsciiDigit(text.Peek()))
        return false;
    // Saturates just past the range so that the clamp below sees overflow.
    const int64_t limit = static_cast<int64_t>(INT32_MAX) + 2;
    int64_t magnitude = 0;
    int c;
    while (IsAsciiDigit(c = text.Peek())) {
        if (magnitude < limit)
            magnitude = magnitude * 10 + (c - '0');
        text.Advance();
    }
    int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX)
        value = INT32_MAX;
    else if (value < INT32_MIN)
        value = INT32_MIN;
    *out = static_cast<int32_t>(value);
    return true;
}

// ScanInt32 over a terminated text; on success *text points past the number.
inline bool ParseInt32(const char** text, int32_t* out) {
    struct {
        const char* p;
        int Peek() const { return *p != '\0' ? static_cast<unsigned char>(*p) : -1; }
        void Advance() { ++p; }
    } source{*text};
    if (!ScanInt32(source, out))
        return false;
    *text = source.p;
    return true;
}
