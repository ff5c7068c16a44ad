#include "plugin/version_check.h"

#include <climits>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One "%d" conversion; returns false when no digits were found.
bool ReadInt(const char*& p, int& out) {
    const char* s = p;
    while (IsBlank(*s))
        ++s;
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = (*s++ == '-');
    if (*s < '0' || *s > '9')
        return false;
    long long value = 0;
    for (; *s >= '0' && *s <= '9'; ++s)
        if (value <= INT_MAX)
            value = value * 10 + (*s - '0');
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    if (value < INT_MIN)
        value = INT_MIN;
    out = static_cast<int>(value);
    p = s;
    return true;
}

}  // namespace

InterfaceVersion ParseInterfaceVersion(const char* text) {
    InterfaceVersion v = {0, 0};
    if (!text)
        return v;
    const char* p = text;
    if (!ReadInt(p, v.major))
        return v;
    if (*p != ':')
        return v;
    ++p;
    ReadInt(p, v.minor);
    return v;
}
