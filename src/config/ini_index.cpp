// Hash index of the INI store: names, hash chains, the ordered lists of
// sections and keys, and their release.
#include <cstdlib>
#include <cstring>

#include "config/ini_records.h"

namespace {

struct CrcTable {
    uint32_t entry[256];
};

constexpr CrcTable MakeCrcTable() {
    CrcTable table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1u) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table.entry[i] = c;
    }
    return table;
}

constexpr CrcTable kCrcTable = MakeCrcTable();

uint32_t BucketOf(uint32_t hash) {
    return hash & (kIniBucketCount - 1);
}

// A zeroed section or key that takes over `name`, with its hash; null, with
// `name` freed, when memory runs out.
template <typename Node>
Node* NewNamedNode(char* name) {
    Node* node = static_cast<Node*>(calloc(1, sizeof(Node)));
    if (!node) {
        free(name);
        return nullptr;
    }
    node->name = name;
    node->hash = IniHash(name);
    return node;
}

// Puts a new section or key at the end of its ordered list, given by the
// list's two ends and the node's two links.
template <typename Node>
void AppendToList(Node*& first, Node*& last, Node* Node::*prev, Node* Node::*next, Node* node) {
    node->*prev = last;
    if (last)
        last->*next = node;
    else
        first = node;
    last = node;
}

// Puts a new section or key at the head of its hash chain.
template <typename Node>
void PushOnChain(Node** head, Node* node) {
    node->bucketNext = *head;
    if (*head)
        (*head)->bucketPrev = node;
    *head = node;
}

void FreeKeys(IniSection* section) {
    IniKey* key = section->firstKey;
    while (key) {
        IniKey* next = key->nextKey;
        free(key->name);
        free(key);
        key = next;
    }
    section->firstKey = section->lastKey = section->currentKey = nullptr;
    memset(section->keyBuckets, 0, sizeof(section->keyBuckets));
}

}  // namespace

uint32_t IniHash(const char* name) {
    if (!name)
        return 0;
    uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p)
        crc = kCrcTable.entry[(crc ^ *p) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

void IniTrim(char* text) {
    if (!text)
        return;
    size_t end = strlen(text);
    while (end > 0 && IniIsBlank(static_cast<unsigned char>(text[end - 1])))
        --end;
    text[end] = '\0';
    size_t start = 0;
    while (start < end && IniIsBlank(static_cast<unsigned char>(text[start])))
        ++start;
    if (start > 0)
        memmove(text, text + start, end - start + 1);
}

IniSection* IniFindSection(const IniStore* store, const char* name) {
    const uint32_t hash = IniHash(name);
    for (IniSection* s = store->sectionBuckets[BucketOf(hash)]; s; s = s->bucketNext) {
        if (s->hash == hash && strcmp(s->name, name) == 0)
            return s;
    }
    return nullptr;
}

IniKey* IniFindKey(const IniSection* section, const char* name) {
    const uint32_t hash = IniHash(name);
    for (IniKey* k = section->keyBuckets[BucketOf(hash)]; k; k = k->bucketNext) {
        if (k->hash == hash && strcmp(k->name, name) == 0)
            return k;
    }
    return nullptr;
}

IniSection* IniAddSection(IniStore* store, char* name) {
    if (!name)
        return nullptr;
    IniSection* section = IniFindSection(store, name);
    if (section) {
        free(name);
        store->currentSection = section;
        return section;
    }
    section = NewNamedNode<IniSection>(name);
    if (!section)
        return nullptr;

    // The section of keys before any header always stands first, wherever
    // its keys were met.
    if (name[0] == '\0') {
        section->nextSection = store->firstSection;
        if (store->firstSection)
            store->firstSection->prevSection = section;
        else
            store->lastSection = section;
        store->firstSection = section;
    } else {
        AppendToList(store->firstSection, store->lastSection, &IniSection::prevSection, &IniSection::nextSection,
                     section);
    }

    PushOnChain(&store->sectionBuckets[BucketOf(section->hash)], section);

    store->currentSection = section;
    return section;
}

IniKey* IniAddKey(IniStore* store, char* name) {
    IniSection* section = store->currentSection;
    if (!name || name[0] == '\0' || !section || section == &store->missingSection) {
        free(name);
        return nullptr;
    }
    IniKey* key = IniFindKey(section, name);
    if (key) {
        // A repeated key keeps its first place; the parser then gives it the
        // position of this later value.
        free(key->name);
        key->name = name;
        section->currentKey = key;
        return key;
    }
    key = NewNamedNode<IniKey>(name);
    if (!key)
        return nullptr;

    AppendToList(section->firstKey, section->lastKey, &IniKey::prevKey, &IniKey::nextKey, key);

    PushOnChain(&section->keyBuckets[BucketOf(key->hash)], key);

    section->currentKey = key;
    return key;
}

void IniRemoveAllSections(IniStore* store) {
    IniSection* section = store->firstSection;
    while (section) {
        IniSection* next = section->nextSection;
        FreeKeys(section);
        free(section->name);
        free(section);
        section = next;
    }
    store->firstSection = store->lastSection = nullptr;
    store->currentSection = nullptr;
    memset(store->sectionBuckets, 0, sizeof(store->sectionBuckets));
}

void IniFreeStore(IniStore* store) {
    if (!store)
        return;
    IniRemoveAllSections(store);
    if (store->workFile)
        fclose(store->workFile);
    free(store->listBuffer);
    free(store->listSeparators);
    free(store->path);
    free(store);
}

bool IniWorkCopyName(const char* path, char* out) {
    const size_t length = path ? strlen(path) : 0;
    if (length == 0 || path[length - 1] == '~')
        return false;
    memmove(out, path, length + 1);  // out may be path itself
    out[length - 1] = '~';
    return true;
}

int IniClose(IniStore* store) {
    if (!store)
        return -1;
    if (store->workFile) {
        // The path copy is released just below, so it can hold the work copy
        // name: closing then needs no memory and cannot fail.
        IniWorkCopyName(store->path, store->path);
        IniDeleteWorkCopy(store->workFile, store->path);
        store->workFile = nullptr;
    }
    IniFreeStore(store);
    return 0;
}
