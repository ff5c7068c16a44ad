// The engine's string base and heap. A string_t is a string's offset from
// pStringBase, computed with 32-bit wraparound, so STRING(x) works for any
// pointer: strings in this heap and the plug-in's own constants alike.
// Strings made here (pfnAllocString) live for one map: the engine allocates
// them on the hunk, which every map load clears.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "sdk/sdk.h"

namespace host {

class StringHeap {
public:
    explicit StringHeap(size_t capacity = 1 << 20);

    // The value handed to the plug-in as gpGlobals->pStringBase. Offset 0 is
    // the empty string, as for the engine.
    const char* base() const { return heap_.get(); }

    // Copies the text into the heap (identical texts share one copy) and
    // returns its string_t. A full heap gives 0, the empty string.
    string_t Alloc(const char* text);

    // The string_t of any pointer, as MAKE_STRING computes it.
    string_t Make(const char* text) const;
    // The text a string_t names, as STRING computes it.
    const char* At(string_t value) const;
    // True when the string_t points into this heap.
    bool Owns(string_t value) const;

    // A map load: every string made so far is gone. Their bytes are
    // overwritten with kStaleMark (the terminators stay), so a string_t kept
    // from an earlier map reads as a row of marks, and IsStale tells it.
    // When the heap is more than half full the space is reused instead, as
    // the engine's hunk is, and old values read whatever lies there now.
    void NewMap();
    // True when the string_t names a string made before the last map load.
    bool IsStale(string_t value) const;
    static constexpr char kStaleMark = '#';

    size_t used() const { return used_; }

private:
    std::unique_ptr<char[]> heap_;
    size_t capacity_;
    size_t used_ = 1;
    size_t mapStart_ = 1;  // strings below were made on earlier maps
    std::unordered_map<std::string, string_t> interned_;
};

}  // namespace host
