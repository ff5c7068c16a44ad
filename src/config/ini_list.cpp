// List mode: a value such as 255:0:0 split into elements that the typed
// readers then read one at a time through a cursor.
#include <cstdlib>
#include <cstring>

#include "config/ini_records.h"

namespace {

// The split buffer holds the value plus a NUL and its count must fit the int
// result of IniListCount.
constexpr uint32_t kMaxListValueLength = 0x7FFFFFFEu;

bool HasSelection(const IniStore* store) {
    return store->currentSection && store->currentSection->currentKey;
}

// What stands right after the byte being looked at, while scanning backwards.
enum class After { End, SplitPoint, KeptBlankSeparator, Other };

// Replaces every split point of `text` by NUL and returns their number. A
// blank separator only splits where something other than a separator follows
// it, so "1  2" split at " " gives "1 " and "2", and "1 , 2" split at " ,"
// gives "1 ", "" and "2".
uint32_t Split(char* text, const char* separators) {
    uint32_t splits = 0;
    After after = After::End;
    for (size_t i = strlen(text); i-- > 0;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!strchr(separators, c)) {
            after = After::Other;
        } else if (IniIsBlank(c) && after != After::Other) {
            after = After::KeptBlankSeparator;
        } else {
            text[i] = '\0';
            ++splits;
            after = After::SplitPoint;
        }
    }
    return splits;
}

}  // namespace

void IniDiscardList(IniStore* store) {
    free(store->listBuffer);
    store->listBuffer = nullptr;
    store->listCursor = nullptr;
    store->listCount = 0;
    store->listIndex = 0;
}

int IniSetListSeparators(IniStore* store, const char* separators) {
    if (!store)
        return -1;
    free(store->listSeparators);
    store->listSeparators = nullptr;
    IniDiscardList(store);
    if (!separators || separators[0] == '\0')
        return 0;
    const size_t length = strlen(separators);
    char* copy = static_cast<char*>(malloc(length + 1));
    if (!copy)
        return -1;
    memcpy(copy, separators, length + 1);
    store->listSeparators = copy;
    return 0;
}

int IniListCount(IniStore* store) {
    if (!store || !HasSelection(store))
        return -1;
    IniDiscardList(store);
    const IniKey* key = store->currentSection->currentKey;
    if (key->valueLength == 0) {
        // No buffer is kept, so the next list operation finds no element.
        return key == &store->missingKey ? -1 : 0;
    }
    if (!store->listSeparators || key->valueLength > kMaxListValueLength)
        return -1;

    const uint32_t size = key->valueLength + 1;
    char* buffer = static_cast<char*>(malloc(size));
    if (!buffer)
        return -1;
    // A short read would split a cut value as if it were whole.
    if (IniReadValue(store, buffer, size) != static_cast<int>(key->valueLength)) {
        free(buffer);
        return -1;
    }
    store->listCount = 1 + Split(buffer, store->listSeparators);
    store->listBuffer = buffer;
    store->listCursor = buffer;
    store->listIndex = 0;
    return static_cast<int>(store->listCount);
}

int IniListSelect(IniStore* store, uint32_t element) {
    if (!store || !HasSelection(store))
        return -1;
    if (!store->listBuffer && IniListCount(store) < 0)
        return -1;
    if (store->listCount == 0)
        return -1;
    // Checked before the range, so that after the last element has been read
    // the number just past it is accepted without moving.
    if (element == store->listIndex)
        return 0;
    if (element >= store->listCount)
        return -1;
    if (element < store->listIndex) {
        store->listCursor = store->listBuffer;
        store->listIndex = 0;
    }
    while (store->listIndex < element) {
        store->listCursor += strlen(store->listCursor) + 1;
        ++store->listIndex;
    }
    return 0;
}

const char* IniListNext(IniStore* store) {
    if (!store || !HasSelection(store))
        return nullptr;
    if (!store->listBuffer && IniListCount(store) < 0)
        return nullptr;
    if (store->listIndex >= store->listCount)
        return nullptr;
    const char* element = store->listCursor;
    store->listCursor += strlen(element) + 1;
    ++store->listIndex;
    return element;
}
