#include "platform/game_dir.h"

#include <cstring>

#include "platform/platform.h"

char* g_GameDir = nullptr;

namespace {

// The engine's call takes no buffer size. Real game directories are short,
// but the buffer is far larger than the 256 bytes a directory text may take,
// so an overlong text still lands inside it; the name is then cut to 255.
constexpr unsigned kEngineDirSize = 4096;
constexpr unsigned kNameSize = 256;

// The name starts after the last '/', which is looked for from the end down
// to position 1: a slash at position 0 alone is kept as part of the name,
// and a backslash is an ordinary character.
const char* LastComponent(const char* text) {
    const size_t length = strlen(text);
    for (size_t i = length; i-- > 1;)
        if (text[i] == '/')
            return text + i + 1;
    return text;
}

}  // namespace

void FindGameDir() {
    char engineDir[kEngineDirSize];
    memset(engineDir, 0, sizeof(engineDir));
    g_engfuncs.pfnGetGameDir(engineDir);
    engineDir[sizeof(engineDir) - 1] = '\0';

    // Kept in fixed storage rather than on the heap: it lives as long as the
    // library and nothing would ever free it.
    static char name[kNameSize];
    CopyBounded(name, LastComponent(engineDir));
    g_GameDir = name;
}
