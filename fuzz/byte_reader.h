// Reads a fuzz input front to back as small typed values. Past the end every
// read gives zeros, so a decoder never has to check lengths itself; done()
// tells when the input is used up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace fuzz {

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool done() const { return pos_ >= size_; }
    size_t remaining() const { return done() ? 0 : size_ - pos_; }

    uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    bool Bool() { return (Byte() & 1) != 0; }
    uint16_t U16() {
        uint16_t lo = Byte();
        return static_cast<uint16_t>(lo | (Byte() << 8));
    }
    uint32_t U32() {
        uint32_t lo = U16();
        return lo | (static_cast<uint32_t>(U16()) << 16);
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    // A value in [0, count); 0 when count is 0.
    uint32_t Below(uint32_t count) { return count ? Byte() % count : 0; }

    // Raw bytes, as many as asked or as are left.
    std::string Bytes(size_t count) {
        size_t n = count < remaining() ? count : remaining();
        std::string out(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return out;
    }
    // A text with a one-byte length in front (so at most 255 bytes).
    std::string ShortText() { return Bytes(Byte()); }
    // A text with a two-byte length in front, at most `cap` bytes.
    std::string LongText(size_t cap) {
        size_t n = U16();
        return Bytes(n < cap ? n : cap);
    }

    // Floats the game and the engine must survive: plain ones from a short
    // table, the awkward ones (NaN, infinities, the extremes) and any bit
    // pattern at all.
    float Float() {
        static const float kTable[] = {0.0f, 1.0f, -1.0f, 0.5f, 100.0f, -100.0f, 4096.0f, 1e-30f};
        switch (Byte() % 4) {
        case 0:
            return kTable[Byte() % (sizeof(kTable) / sizeof(kTable[0]))];
        case 1:
            return static_cast<float>(static_cast<int8_t>(Byte())) * 16.0f;
        case 2: {
            static const uint32_t kBits[] = {0x7FC00000u /* NaN */, 0xFFC00000u /* -NaN */,
                                             0x7F800000u /* inf */, 0xFF800000u /* -inf */,
                                             0x7F7FFFFFu /* max */, 0xFF7FFFFFu /* lowest */,
                                             0x00000001u /* denormal */, 0x80000000u /* -0 */};
            uint32_t bits = kBits[Byte() % 8];
            float f;
            std::memcpy(&f, &bits, sizeof(f));
            return f;
        }
        default: {
            uint32_t bits = U32();
            float f;
            std::memcpy(&f, &bits, sizeof(f));
            return f;
        }
        }
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace fuzz
