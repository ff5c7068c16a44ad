// IniOpen and the parser: one pass over the file, byte by byte, recording
// where names and values lie and copying the text into the work copy so that
// an offset in the file is the same offset in the copy.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "config/ini_records.h"

namespace {

constexpr uint32_t kChunkSize = 262144;
// A read that yields nothing before the end of the file is an I/O error; a
// few more attempts cover a transient one without ever looping for good.
constexpr int kReadAttempts = 3;
constexpr unsigned char kEndOfText = 26;  // Ctrl-Z: nothing after it is read

enum class ParseState { LineStart, KeyName, SectionName, Value, SkipLine, Done };

struct Parser {
    IniStore* store;
    FILE* source;
    const char* marker;       // null: the file has no comments
    uint32_t markerLength;
    ParseState state;
    bool commentArmed;
    uint32_t heldCount;       // marker bytes matched so far, not yet handled
    uint32_t nameStart;       // meaningful in KeyName and SectionName only
    IniKey* pendingKey;       // key whose value is being read
    uint32_t offset;
};

bool IsLineEnd(unsigned char c) {
    return c == '\n' || c == '\f' || c == '\r';
}

// Names may run across two chunks, so they are read back from the source.
char* ReadName(Parser& p, uint32_t start, uint32_t end) {
    const uint32_t length = end - start;
    if (length == UINT32_MAX)
        return nullptr;
    char* name = static_cast<char*>(malloc(static_cast<size_t>(length) + 1));
    if (!name)
        return nullptr;
    if (IniFileSeek(p.source, start) != 0 || fread(name, 1, length, p.source) != length) {
        free(name);
        return nullptr;
    }
    name[length] = '\0';
    IniTrim(name);
    return name;
}

char* EmptyName() {
    char* name = static_cast<char*>(malloc(1));
    if (name)
        name[0] = '\0';
    return name;
}

void EndPendingValue(Parser& p, uint32_t end) {
    if (p.pendingKey) {
        p.pendingKey->valueLength = end - p.pendingKey->valueOffset;
        p.pendingKey = nullptr;
    }
}

bool HandleOrdinary(Parser& p, unsigned char c, uint32_t at) {
    switch (p.state) {
    case ParseState::LineStart:
        if (c == '[') {
            p.state = ParseState::SectionName;
            p.nameStart = at + 1;
        } else if (c == '=') {
            // A line such as "=value" has no key; its text is skipped as a value.
            p.state = ParseState::Value;
            p.commentArmed = true;
        } else if (c != ']') {
            p.state = ParseState::KeyName;
            p.nameStart = at;
        }
        return true;
    case ParseState::KeyName: {
        if (c != '=')
            return true;
        char* name = ReadName(p, p.nameStart, at);
        if (!name)
            return false;
        if (!p.store->currentSection && !IniAddSection(p.store, EmptyName())) {
            free(name);
            return false;
        }
        IniKey* key = IniAddKey(p.store, name);
        if (!key)
            return false;  // out of memory, or a name that began with a NUL byte
        key->valueOffset = at + 1;
        key->valueLength = 0;
        p.pendingKey = key;
        p.state = ParseState::Value;
        p.commentArmed = true;
        return true;
    }
    case ParseState::SectionName: {
        if (c != ']')
            return true;
        char* name = ReadName(p, p.nameStart, at);
        if (!name || !IniAddSection(p.store, name))
            return false;
        p.state = ParseState::SkipLine;  // whatever follows "]" is ignored
        return true;
    }
    case ParseState::Value:
    case ParseState::SkipLine:
    case ParseState::Done:
        return true;
    }
    return true;
}

bool HandleByte(Parser& p, unsigned char c) {
    const uint32_t at = p.offset;
    if (IsLineEnd(c)) {
        EndPendingValue(p, at);
        p.heldCount = 0;
        p.state = ParseState::LineStart;
        p.commentArmed = true;
    } else if (p.state == ParseState::SkipLine) {
        // rest of a comment or of a header line
    } else if ((p.state == ParseState::LineStart || p.state == ParseState::Value) && IniIsBlank(c)) {
        p.commentArmed = true;
        p.heldCount = 0;
    } else if (p.commentArmed && p.marker) {
        if (c == static_cast<unsigned char>(p.marker[p.heldCount])) {
            if (++p.heldCount == p.markerLength) {
                EndPendingValue(p, at + 1 - p.heldCount);
                p.heldCount = 0;
                p.commentArmed = false;
                p.state = ParseState::SkipLine;
            }
        } else {
            // Not a comment after all: the bytes held back are ordinary
            // characters at their own offsets, then comes this one.
            p.commentArmed = false;
            const uint32_t held = p.heldCount;
            p.heldCount = 0;
            for (uint32_t i = 0; i < held; ++i) {
                if (!HandleOrdinary(p, static_cast<unsigned char>(p.marker[i]), at - held + i))
                    return false;
            }
            if (!HandleOrdinary(p, c, at))
                return false;
        }
    } else if (!HandleOrdinary(p, c, at)) {
        return false;
    }

    if (++p.offset == 0) {
        fputs("INI file is too large\n", stdout);
        return false;
    }
    return true;
}

bool ParseSource(IniStore* store, FILE* source, const char* marker) {
    unsigned char* chunk = static_cast<unsigned char*>(malloc(kChunkSize));
    if (!chunk)
        return false;

    Parser p{};
    p.store = store;
    p.source = source;
    if (marker && marker[0] != '\0') {
        p.marker = marker;
        p.markerLength = static_cast<uint32_t>(strlen(marker));
    }
    p.state = ParseState::LineStart;
    p.commentArmed = true;

    bool ok = true;
    int failedReads = 0;
    while (ok && p.state != ParseState::Done) {
        if (IniFileSeek(source, p.offset) != 0) {
            ok = false;
            break;
        }
        const size_t count = fread(chunk, 1, kChunkSize, source);
        if (count == 0) {
            if (feof(source)) {
                EndPendingValue(p, p.offset);
                p.state = ParseState::Done;
            } else if (++failedReads >= kReadAttempts) {
                ok = false;
            } else {
                clearerr(source);
            }
            continue;
        }
        failedReads = 0;

        size_t used = 0;
        while (used < count) {
            if (chunk[used] == kEndOfText) {
                EndPendingValue(p, p.offset);
                p.state = ParseState::Done;
                break;
            }
            if (!HandleByte(p, chunk[used])) {
                ok = false;
                break;
            }
            ++used;
        }
        // A byte that was handled must be in the copy: values are read there.
        if (ok && used > 0 && fwrite(chunk, 1, used, store->workFile) != used)
            ok = false;
    }
    // Write errors such as a full disk may only show when the buffer goes out.
    if (ok && fflush(store->workFile) != 0)
        ok = false;

    free(chunk);
    if (!ok)
        IniRemoveAllSections(store);
    store->currentSection = nullptr;
    return ok;
}

// Mode 'w' creates a missing file. Append mode creates it without ever
// truncating, so a file that exists but could not be read is not emptied.
bool CreateMissingFile(const char* path, int openErrno) {
    if (openErrno != ENOENT)
        return false;
    FILE* created = IniFileOpen(path, "ab");
    if (!created)
        return false;
    fclose(created);
    return true;
}

}  // namespace

IniStore* IniOpen(const char* path, const char* mode, const char* commentMarker) {
    if (!mode || (mode[0] != 'r' && mode[0] != 'a' && mode[0] != 'w'))
        return nullptr;
    if (!path || path[0] == '\0')
        return nullptr;

    const size_t length = strlen(path);
    char* workName = static_cast<char*>(malloc(length + 1));
    if (!workName)
        return nullptr;
    // A path that already ends in '~' would be its own work copy, which is
    // emptied at open and deleted at close: such a file is refused.
    if (!IniWorkCopyName(path, workName)) {
        free(workName);
        return nullptr;
    }

    FILE* source = nullptr;
    IniStore* store = static_cast<IniStore*>(calloc(1, sizeof(IniStore)));
    if (!store)
        goto fail;
    store->path = static_cast<char*>(malloc(length + 1));
    if (!store->path)
        goto fail;
    memcpy(store->path, path, length + 1);

    errno = 0;
    source = IniFileOpen(path, "rb");
    if (!source && (mode[0] != 'w' || !CreateMissingFile(path, errno)))
        goto fail;

    store->workFile = IniCreateWorkCopy(workName);
    if (!store->workFile)
        goto fail;

    if (source) {
        if (!ParseSource(store, source, commentMarker))
            goto fail;
        fclose(source);
    }
    free(workName);
    return store;

fail:
    if (store && store->workFile) {
        IniDeleteWorkCopy(store->workFile, workName);
        store->workFile = nullptr;
    }
    if (source)
        fclose(source);
    IniFreeStore(store);
    free(workName);
    return nullptr;
}
