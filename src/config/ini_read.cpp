// Selection of a section and a key, and the typed readers. Values are read
// from the work copy at every call; nothing is cached.
#include <cstring>

#include "config/ini_records.h"
#include "config/ini_scan.h"
#include "platform/numbers.h"

namespace {

constexpr uint32_t kMaxReturnedLength = 0x7FFFFFFFu;  // the count must fit the int result
constexpr uint32_t kBoolWordLength = 5;                // "false" is the longest word

// The text a typed reader works on: the element at the list cursor in list
// mode, otherwise the current value.
int OpenText(IniStore* store, IniTextReader* reader) {
    if (store->listSeparators) {
        const char* element = IniListNext(store);
        if (!element)
            return -1;
        IniReaderFromMemory(reader, element, static_cast<uint32_t>(strlen(element)));
        return 0;
    }
    const IniKey* key = nullptr;
    if (IniLocateValue(store, &key) != 0)
        return -1;
    IniReaderFromFile(reader, key->valueLength > 0 ? store->workFile : nullptr, key->valueLength);
    return 0;
}

}  // namespace

int IniSelectSection(IniStore* store, const char* name) {
    if (!store || !name)
        return -1;
    IniSection* section = IniFindSection(store, name);
    IniDiscardList(store);
    if (!section) {
        // Reads fail from here on rather than reaching into the section
        // selected before.
        store->currentSection = &store->missingSection;
        store->missingSection.currentKey = nullptr;
        return -1;
    }
    store->currentSection = section;
    section->currentKey = nullptr;
    return 0;
}

int IniSelectKey(IniStore* store, const char* name) {
    if (!store || !name || !store->currentSection)
        return -1;
    IniSection* section = store->currentSection;
    IniKey* key = section == &store->missingSection ? nullptr : IniFindKey(section, name);
    IniDiscardList(store);
    section->currentKey = key ? key : &store->missingKey;
    return key ? 0 : -1;
}

int IniLocateValue(IniStore* store, const IniKey** out) {
    const IniSection* section = store->currentSection;
    if (!section || !section->currentKey)
        return -1;
    const IniKey* key = section->currentKey;
    if (key->valueLength > 0) {
        if (IniFileSeek(store->workFile, key->valueOffset) != 0)
            return -1;
    } else if (key == &store->missingKey) {
        return -1;
    }
    *out = key;
    return 0;
}

int IniReadValue(IniStore* store, char* buffer, uint32_t size) {
    const IniKey* key = nullptr;
    if (size == 0 || IniLocateValue(store, &key) != 0)
        return -1;
    const uint32_t wanted = Smaller(Smaller(size - 1, key->valueLength), kMaxReturnedLength);
    const size_t got = wanted > 0 ? fread(buffer, 1, wanted, store->workFile) : 0;
    buffer[got] = '\0';
    IniTrim(buffer);
    return static_cast<int>(got);
}

int IniGetString(IniStore* store, char* buffer, uint32_t size) {
    if (!store || !buffer || size == 0)
        return -1;
    if (!store->listSeparators)
        return IniReadValue(store, buffer, size);
    const char* element = IniListNext(store);
    if (!element)
        return -1;
    const size_t length = strlen(element);
    const uint32_t limit = Smaller(size - 1, kMaxReturnedLength);
    const uint32_t taken = length < limit ? static_cast<uint32_t>(length) : limit;
    memcpy(buffer, element, taken);
    buffer[taken] = '\0';
    IniTrim(buffer);
    return static_cast<int>(taken);
}

namespace {

// A number reader: the text that does not start with a number leaves the
// target as it was, and still counts as read.
template <typename Number, bool (*Scan)(IniTextReader*, Number*)>
int GetNumber(IniStore* store, Number* target) {
    IniTextReader reader;
    if (!store || !target || OpenText(store, &reader) != 0)
        return -1;
    Scan(&reader, target);
    return 0;
}

}  // namespace

int IniGetInt(IniStore* store, int32_t* target) {
    return GetNumber<int32_t, IniScanInt>(store, target);
}

int IniGetDouble(IniStore* store, double* target) {
    return GetNumber<double, IniScanDouble>(store, target);
}

int IniGetBool(IniStore* store, int32_t* target) {
    IniTextReader reader;
    if (!store || !target || OpenText(store, &reader) != 0)
        return -1;
    char word[kBoolWordLength];
    const uint32_t length = IniScanWord(&reader, word, kBoolWordLength);
    for (uint32_t i = 0; i < length; ++i) {
        if (word[i] >= 'A' && word[i] <= 'Z')
            word[i] = static_cast<char>(word[i] - 'A' + 'a');
    }
    if ((length == 1 && word[0] == '0') || (length == 5 && memcmp(word, "false", 5) == 0)) {
        *target = 0;
        return 0;
    }
    if ((length == 1 && word[0] == '1') || (length == 4 && memcmp(word, "true", 4) == 0)) {
        *target = 1;
        return 0;
    }
    return -1;
}
