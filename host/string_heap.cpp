#include "string_heap.h"

#include <cstring>

namespace host {

StringHeap::StringHeap(size_t capacity) : heap_(new char[capacity]()), capacity_(capacity) {}

string_t StringHeap::Alloc(const char* text) {
    if (!text || !*text)
        return 0;
    auto found = interned_.find(text);
    if (found != interned_.end())
        return found->second;
    size_t length = std::strlen(text) + 1;
    if (used_ + length > capacity_)
        return 0;
    std::memcpy(heap_.get() + used_, text, length);
    string_t value = static_cast<string_t>(used_);
    used_ += length;
    interned_.emplace(text, value);
    return value;
}

string_t StringHeap::Make(const char* text) const {
    uintptr_t difference = reinterpret_cast<uintptr_t>(text) - reinterpret_cast<uintptr_t>(heap_.get());
    return static_cast<string_t>(static_cast<uint32_t>(difference));
}

const char* StringHeap::At(string_t value) const {
    // Sign-extending keeps the sum right on a 64-bit build too, as long as
    // the target lies within 2 GiB of the base; on 32-bit it wraps as the
    // engine's own arithmetic does.
    uintptr_t address = reinterpret_cast<uintptr_t>(heap_.get()) +
                        static_cast<uintptr_t>(static_cast<intptr_t>(value));
    return reinterpret_cast<const char*>(address);
}

bool StringHeap::Owns(string_t value) const {
    return value >= 0 && static_cast<size_t>(value) < used_;
}

void StringHeap::NewMap() {
    interned_.clear();
    if (used_ > capacity_ / 2) {
        used_ = 1;
        mapStart_ = 1;
        return;
    }
    char* heap = heap_.get();
    for (size_t i = 1; i < used_; ++i)
        if (heap[i] != '\0')
            heap[i] = kStaleMark;
    mapStart_ = used_;
}

bool StringHeap::IsStale(string_t value) const {
    return value > 0 && static_cast<size_t>(value) < mapStart_;
}

}  // namespace host
