// The players file's reader fed arbitrary bytes as the file's text.
//
// Checked for every input: no crash or undefined behaviour (the sanitizers);
// no more bad lines than lines; only IDs that may be remembered are, never
// more than the table holds; and the table written out as a file reads back
// with no bad line into the very same table, oldest first.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/player_file.h"
#include "config/player_memory.h"

namespace {

// Long files only repeat what short ones do, more slowly.
constexpr size_t kMaxTextSize = 256 * 1024;

[[noreturn]] void Fail(const char* what) {
    fprintf(stderr, "fuzz_players_file: %s\n", what);
    abort();
}

std::vector<std::string> TableLines() {
    std::vector<std::string> lines;
    EachRememberedChoice(
        [](void* context, const char* authId, const RememberedChoice& c) {
            if (!IsRememberableAuthId(authId))
                Fail("an ID that is never to be remembered is in the table");
            static_cast<std::vector<std::string>*>(context)->push_back(
                std::string(authId) + (c.laserAllowed ? " on" : " off") + (c.showLasers ? " show" : " hide"));
        },
        &lines);
    return lines;
}

std::string WrittenText() {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&buffer, &size);
    if (!file)
        Fail("no memory stream");
    if (!WritePlayerText(file))
        Fail("writing the table failed");
    fclose(file);
    std::string text(buffer, size);
    free(buffer);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxTextSize)
        return 0;
    const char* text = reinterpret_cast<const char*>(data);
    uint32_t lines = 1;
    for (size_t i = 0; i < size; ++i)
        lines += text[i] == '\n';

    // The table stays allocated from input to input; only its entries go.
    ForgetAllChoices();
    const uint32_t bad = ReadPlayerText(text, static_cast<uint32_t>(size), nullptr);
    if (bad > lines)
        Fail("more bad lines than lines");
    if (RememberedCount() > kPlayerMemoryCapacity)
        Fail("more IDs than the table holds");
    const std::vector<std::string> read = TableLines();
    if (read.size() != RememberedCount())
        Fail("the count differs from the listed IDs");

    const std::string written = WrittenText();
    ForgetAllChoices();
    if (ReadPlayerText(written.data(), static_cast<uint32_t>(written.size()), nullptr) != 0)
        Fail("the written file has a bad line");
    if (TableLines() != read)
        Fail("the written file reads back into another table");
    return 0;
}
