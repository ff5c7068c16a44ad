// A client's info string ("\name\Bob\model\gign"), held in a fixed buffer
// whose address the engine hands out, as the real one does.
#pragma once

#include <string>

namespace host {

constexpr int kMaxInfoString = 256;

class InfoBuffer {
public:
    InfoBuffer() { text_[0] = '\0'; }

    // Replaces or adds the key; false when the result would not fit.
    bool Set(const std::string& key, const std::string& value);
    void Remove(const std::string& key);
    void Clear() { text_[0] = '\0'; }

    char* data() { return text_; }
    const char* data() const { return text_; }

private:
    char text_[kMaxInfoString];
};

// The engine's look-up in any info string: copies the value into one of a
// few rotating static buffers. Missing keys give "" (or null when asked to).
const char* InfoValueForKey(const char* info, const char* key, bool missingIsNull);

}  // namespace host
