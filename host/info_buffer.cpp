/*
 * Edits and reads backslash-separated key and value text. Set and Remove walk the pairs, build a
 * new string and copy it over the fixed buffer, so the buffer's address stays the same.
 * InfoValueForKey uses the same walk on any such text and stops at the first match.
 */
#include "info_buffer.h"

#include <cstring>

namespace host {

namespace {

// Splits "\k1\v1\k2\v2" into pairs; calls visit(key, value) for each.
template <typename Visit>
void ForEachPair(const char* info, Visit visit) {
    if (!info)
        return;
    const char* p = info;
    while (*p) {
        if (*p == '\\')
            ++p;
        // Text that ends after a key still yields a pair with an empty value: "\name\Bob\model"
        // gives ("name", "Bob") and ("model", "").
        std::string key, value;
        while (*p && *p != '\\')
            key += *p++;
        if (*p == '\\')
            ++p;
        while (*p && *p != '\\')
            value += *p++;
        if (!visit(key, value))
            return;
    }
}

}  // namespace

bool InfoBuffer::Set(const std::string& key, const std::string& value) {
    std::string rebuilt;
    bool replaced = false;
    ForEachPair(text_, [&](const std::string& k, const std::string& v) {
        rebuilt += "\\" + k + "\\" + (k == key ? value : v);
        replaced = replaced || k == key;
        return true;
    });
    if (!replaced)
        rebuilt += "\\" + key + "\\" + value;
    // The terminator needs a byte too, so 255 characters fit and 256 are refused, with the old
    // text left in place.
    if (rebuilt.size() >= sizeof(text_))
        return false;
    std::memcpy(text_, rebuilt.c_str(), rebuilt.size() + 1);
    return true;
}

void InfoBuffer::Remove(const std::string& key) {
    std::string rebuilt;
    ForEachPair(text_, [&](const std::string& k, const std::string& v) {
        if (k != key)
            rebuilt += "\\" + k + "\\" + v;
        return true;
    });
    std::memcpy(text_, rebuilt.c_str(), rebuilt.size() + 1);
}

const char* InfoValueForKey(const char* info, const char* key, bool missingIsNull) {
    static char values[4][kMaxInfoString];
    static int next = 0;
    char* out = values[next];
    // A result stays readable through the next three calls; the fourth reuses its buffer. Callers
    // that keep a value longer must copy it.
    next = (next + 1) % 4;
    out[0] = '\0';
    bool found = false;
    if (key)
        ForEachPair(info, [&](const std::string& k, const std::string& v) {
            if (k != key)
                return true;
            std::strncpy(out, v.c_str(), kMaxInfoString - 1);
            out[kMaxInfoString - 1] = '\0';
            found = true;
            return false;
        });
    if (!found && missingIsNull)
        return nullptr;
    return out;
}

}  // namespace host
