/*
 * Turns a version text into two comparable numbers, stopping at the first part that fails: "5"
 * gives 5 and 0.
 */
#include "plugin/version_check.h"

#include <cstdint>

#include "platform/numbers.h"

InterfaceVersion ParseInterfaceVersion(const char* text) {
    InterfaceVersion v = {0, 0};
    if (!text)
        return v;
    const char* p = text;
    int32_t number = 0;
    if (!ParseInt32(&p, &number))
        return v;
    v.major = number;
    if (*p != ':')
        return v;
    ++p;
    if (ParseInt32(&p, &number))
        v.minor = number;
    return v;
}
