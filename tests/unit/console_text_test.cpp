// A player's or an admin's text made fit for one console line: it can end
// no line, and a column of it keeps its width in characters.
#include <gtest/gtest.h>

#include <string>

#include "platform/console_text.h"

namespace {

struct FitCase {
    const char* name;
    const char* text;
    unsigned width;
    bool pad;
    const char* expected;
};

class FitConsoleTextTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitConsoleTextTest, KeepsWholeCharactersUpToTheWidth) {
    const FitCase& c = GetParam();
    char out[4 * 8 + 1];
    FitConsoleText(out, c.text, c.width, c.pad);
    EXPECT_EQ(std::string(out), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FitConsoleTextTest,
    ::testing::Values(FitCase{"Short", "Al", 5, false, "Al"},
                      FitCase{"Padded", "Al", 5, true, "Al   "},
                      FitCase{"Empty", "", 3, true, "   "},
                      FitCase{"Null", nullptr, 2, true, "  "},
                      FitCase{"CutAtTheWidth", "Abcdefgh", 5, true, "Abcde"},
                      FitCase{"ControlBytesCannotEndTheLine", "a\nb\rc\td\x7f", 8, false, "a?b?c?d?"},
                      FitCase{"FormatCharactersStayText", "%s%n", 8, false, "%s%n"},
                      // Two-byte letters count once and are never split.
                      FitCase{"Utf8CountsCharacters", "\xc3\xa9t\xc3\xa9", 3, true, "\xc3\xa9t\xc3\xa9"},
                      FitCase{"Utf8CutBetweenCharacters", "\xc3\xa9\xc3\xa9\xc3\xa9", 2, false,
                              "\xc3\xa9\xc3\xa9"},
                      // A byte that starts no whole character is one of its own.
                      FitCase{"BrokenUtf8IsCutAsBytes", "\xc3x\x80y", 3, false, "\xc3x\x80"}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return info.param.name; });

TEST(FitConsoleTextBuffer, ASmallBufferIsFilledAndTerminatedWithoutSplittingACharacter) {
    char out[4];
    FitConsoleText(out, "ab\xc3\xa9", 10, true);
    EXPECT_EQ(std::string(out), "ab ");  // the letter did not fit whole; the blank did
    char one[1];
    FitConsoleText(one, "abc", 10, true);
    EXPECT_EQ(one[0], '\0');
}

}  // namespace
