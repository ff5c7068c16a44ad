// Selection and the typed readers of the INI store.
#include <cfloat>
#include <clocale>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ini_test_support.h"

namespace {

using namespace std::string_literals;
using ini_test::IniTest;

// Sentinels preloaded into the readers' targets. No row expects either number as a parsed result,
// so finding one afterwards proves that the reader did not write.
constexpr int32_t kUnset = -12345;
constexpr double kUnsetDouble = -12345.5;

// Each table below becomes one fixture with a key k<i> per row; `check`
// runs with the store on each row's key in turn.
class IniReadTest : public IniTest {
protected:
    // Row must have a std::string member named value; its other members are seen only by check.
    // Callers spell out ForEachRow<Row> because a lambda does not deduce the std::function
    // parameter.
    template <typename Row>
    void ForEachRow(const std::vector<Row>& rows, const std::function<void(IniStore*, const Row&)>& check) {
        std::string text = "[r]\n";
        // The value goes in raw, with blanks and NUL bytes kept, so "  42  " in row 1 becomes the
        // line "k1=  42  ".
        for (size_t i = 0; i < rows.size(); ++i)
            text += "k" + std::to_string(i) + "=" + rows[i].value + "\n";
        OpenChecked(Fixture(text), [&](IniStore* s) {
            // A failed ASSERT here leaves only this lambda; OpenChecked still closes the store and
            // compares the file.
            ASSERT_NE(nullptr, s);
            ASSERT_EQ(0, IniSelectSection(s, "r"));
            for (size_t i = 0; i < rows.size(); ++i) {
                // PrintToString quotes and escapes the value, which keeps blanks and NUL bytes
                // visible in a failure message.
                SCOPED_TRACE("value " + testing::PrintToString(rows[i].value));
                ASSERT_EQ(0, IniSelectKey(s, ("k" + std::to_string(i)).c_str()));
                check(s, rows[i]);
            }
        });
    }
};

TEST_F(IniReadTest, GetString) {
    struct Row {
        std::string value;
        int result;
        std::string text;
    };
    // The result counts the bytes before trimming: "  value  " gives 2 + 5 + 2 = 9 while the
    // buffer holds "value". In "1\0002"s the octal escape ends after three digits, leaving the
    // bytes 1, NUL, 2; the s suffix keeps what follows the NUL. The result is then 3, though the
    // buffer compares as "1".
    const std::vector<Row> rows = {
        {"value", 5, "value"},
        {"  value  ", 9, "value"},
        {"a b", 3, "a b"},
        {"", 0, ""},
        {"   ", 3, ""},
        {"1\0002"s, 3, "1"},
        {"a=b", 3, "a=b"},
    };
    ForEachRow<Row>(rows, [](IniStore* s, const Row& row) {
        char buffer[64];
        // With no zero byte in the buffer beforehand, the comparison with row.text holds only if
        // the reader writes the terminator itself, also for an empty value.
        memset(buffer, 'z', sizeof(buffer));
        EXPECT_EQ(row.result, IniGetString(s, buffer, sizeof(buffer)));
        EXPECT_EQ(row.text, buffer);
        // Reads leave the selection alone: the same value again.
        EXPECT_EQ(row.result, IniGetString(s, buffer, sizeof(buffer)));
        EXPECT_EQ(row.text, buffer);
    });
}

// The value is cut to the buffer before it is trimmed.
TEST_F(IniReadTest, GetStringCutsBeforeTrimming) {
    struct Row {
        std::string value;
        uint32_t size;
        int result;
        std::string text;
    };
    // Size 4 leaves room for three bytes and the terminator: "  abcdef" is cut to "  a", trimmed
    // to "a", and still reports 3. Size 1 has room for the terminator alone.
    const std::vector<Row> rows = {
        {"abcdef", 4, 3, "abc"},
        {"  abcdef", 4, 3, "a"},
        {"abc", 1, 0, ""},
        {"abc", 4, 3, "abc"},
    };
    ForEachRow<Row>(rows, [](IniStore* s, const Row& row) {
        char buffer[16];
        memset(buffer, 'z', sizeof(buffer));
        EXPECT_EQ(row.result, IniGetString(s, buffer, row.size));
        EXPECT_EQ(row.text, buffer);
        // The first byte beyond the size passed in must keep its fill, so each size in the table
        // has to stay below the 16 bytes of the real buffer.
        EXPECT_EQ('z', buffer[row.size]) << "wrote past the buffer";
        EXPECT_EQ(-1, IniGetString(s, buffer, 0));
        EXPECT_EQ(-1, IniGetString(s, nullptr, 4));
    });
}

TEST_F(IniReadTest, GetInt) {
    struct Row {
        std::string value;
        int32_t expected;  // kUnset: no number, target untouched
    };
    // Parsing takes the longest decimal prefix: "0x1F" stops at the x and yields 0, "3.5" yields
    // 3. A sign needs a digit right behind it, hence "- 5" is no number. Values out of range clamp
    // to the nearest limit instead of wrapping. "\xA0" is a separate literal because a hex escape
    // would otherwise swallow the digits 42.
    const std::vector<Row> rows = {
        {"42", 42},
        {"  42  ", 42},
        {"42abc", 42},
        {"-7", -7},
        {"+7", 7},
        {"\t\v007", 7},
        {"0x1F", 0},
        {"3.5", 3},
        {"abc", kUnset},
        {"", kUnset},
        {"   ", kUnset},
        {"-", kUnset},
        {"- 5", kUnset},
        {"\xA0" "42", kUnset},  // not a blank
        {"1\0002"s, 1},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"99999999999999999999999999", INT32_MAX},
        {"-99999999999999999999999999", INT32_MIN},
    };
    ForEachRow<Row>(rows, [](IniStore* s, const Row& row) {
        int32_t target = kUnset;
        // The result is 0 even when the value holds no number, so a caller can tell that case only
        // by presetting the target.
        EXPECT_EQ(0, IniGetInt(s, &target));
        EXPECT_EQ(row.expected, target);
        EXPECT_EQ(-1, IniGetInt(s, nullptr));
    });
}

TEST_F(IniReadTest, GetDouble) {
    const std::string zeros(1000, '0');
    // This is 2^53 + 1, where neighbouring doubles lie 2 apart. The exact tie rounds to the even
    // neighbour, ...992; any nonzero digit further on, however distant, must tip it to ...994.
    const std::string halfway = "9007199254740993";  // between 2^53 and 2^53 + 2
    struct Row {
        std::string value;
        double expected;  // kUnsetDouble: no number, target untouched
    };
    // An exponent without digits is dropped, so "1e+" is 1. Overflow clamps to DBL_MAX with the
    // sign kept, never infinity, and underflow gives 0. Digits and exponent must be combined
    // before judging range: 300 zeros and then 15 make 15 * 10^-302, which e300 brings back to
    // 0.15.
    const std::vector<Row> rows = {
        {"3.5", 3.5},
        {"1e2", 100.0},
        {"1E-2", 0.01},
        {"0.1", 0.1},
        {" -7 ", -7.0},
        {"42abc", 42.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"-.5e+2", -50.0},
        {"1e", 1.0},
        {"1e+", 1.0},
        {"1,5", 1.0},
        {"0x1F", 0.0},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
        {"abc", kUnsetDouble},
        {"", kUnsetDouble},
        {"   ", kUnsetDouble},
        {"+", kUnsetDouble},
        {".", kUnsetDouble},
        {"-.", kUnsetDouble},
        {"e5", kUnsetDouble},
        {"nan", kUnsetDouble},
        {"NaN", kUnsetDouble},
        {"inf", kUnsetDouble},
        {"-inf", kUnsetDouble},
        {"infinity", kUnsetDouble},
        {"1e999", DBL_MAX},
        {"-1e999", -DBL_MAX},
        {"1" + zeros, DBL_MAX},
        {"1e2147483648", DBL_MAX},
        {"1e-999", 0.0},
        {"1e-2147483649", 0.0},
        {"0." + zeros + "1", 0.0},
        {"4.9e-324", 4.9e-324},
        {zeros + "5", 5.0},
        {"0." + zeros.substr(0, 300) + "15e300", 0.15},
        // Correct rounding, also when more digits follow than are kept.
        {halfway, 9007199254740992.0},
        {halfway + "." + zeros, 9007199254740992.0},
        {halfway + "." + zeros + "1", 9007199254740994.0},
        {halfway + zeros.substr(0, 900) + "1e-901", 9007199254740994.0},
    };
    ForEachRow<Row>(rows, [](IniStore* s, const Row& row) {
        double target = kUnsetDouble;
        EXPECT_EQ(0, IniGetDouble(s, &target));
        // EXPECT_EQ compares doubles exactly, so a result one rounding step away fails.
        EXPECT_EQ(row.expected, target);
        EXPECT_EQ(-1, IniGetDouble(s, nullptr));
    });
}

TEST_F(IniReadTest, GetBool) {
    struct Row {
        std::string value;
        int result;
        int32_t expected;
    };
    // The accepted words do not end alike: "true" may be followed by a blank but not by letters
    // ("trueish" fails), whereas "falsehood" reads as false. The digits 0 and 1 must stand alone,
    // so "10" and "0.5" are refused.
    const std::vector<Row> rows = {
        {"TRUE", 0, 1},      {"True", 0, 1},     {"true", 0, 1},   {"1", 0, 1},
        {"  true  ", 0, 1},  {"true x", 0, 1},   {"FALSE", 0, 0},  {"False", 0, 0},
        {"0", 0, 0},         {" 0 ", 0, 0},      {"falsehood", 0, 0},
        {"yes", -1, kUnset}, {"on", -1, kUnset}, {"10", -1, kUnset}, {"2", -1, kUnset},
        {"trueish", -1, kUnset}, {"0.5", -1, kUnset}, {"-1", -1, kUnset},
        {"tru", -1, kUnset},  {"fals", -1, kUnset}, {"falsy", -1, kUnset},  {"t rue", -1, kUnset}, {"", -1, kUnset}, {"   ", -1, kUnset},
        {"1\0002"s, 0, 1},
    };
    ForEachRow<Row>(rows, [](IniStore* s, const Row& row) {
        int32_t target = kUnset;
        // Unlike the number readers, an unrecognised value is reported as -1, and the target again
        // stays as it was.
        EXPECT_EQ(row.result, IniGetBool(s, &target));
        EXPECT_EQ(row.expected, target);
    });
}

// Every reader's result for one state of the selection.
void ExpectReadersFail(IniStore* s) {
    char buffer[8] = "z";
    int32_t i = kUnset;
    double d = kUnsetDouble;
    EXPECT_EQ(-1, IniGetString(s, buffer, sizeof(buffer)));
    EXPECT_EQ(-1, IniGetInt(s, &i));
    EXPECT_EQ(-1, IniGetDouble(s, &d));
    EXPECT_EQ(-1, IniGetBool(s, &i));
    EXPECT_EQ(-1, IniListCount(s));
    EXPECT_EQ(-1, IniListSelect(s, 0));
    // IniGetInt and IniGetBool share i, so this one check covers both.
    EXPECT_EQ(kUnset, i);
    EXPECT_EQ(kUnsetDouble, d);
}

TEST_F(IniReadTest, FailedSelectionLeavesNothingReadable) {
    // The key k exists in both sections with different values, 1 and 3, so a read shows which
    // section is in force. The blocks below run on one store and inherit the selection the
    // previous block left.
    OpenChecked(Fixture("top=0\n[a]\nk=1\nj=2\n[b]\nk=3\n"), [](IniStore* s) {
        ASSERT_NE(nullptr, s);
        {
            SCOPED_TRACE("right after open");
            EXPECT_EQ(-1, IniSelectKey(s, "k"));
            ExpectReadersFail(s);
        }
        {
            SCOPED_TRACE("section selected, no key yet");
            ASSERT_EQ(0, IniSelectSection(s, "a"));
            ExpectReadersFail(s);
        }
        {
            SCOPED_TRACE("missing key after a good one");
            ASSERT_EQ(0, IniSelectKey(s, "k"));
            // A failed key selection drops the earlier key as well; otherwise a caller that
            // ignored the -1 would go on reading k's value.
            EXPECT_EQ(-1, IniSelectKey(s, "missing"));
            ExpectReadersFail(s);
            EXPECT_EQ(-1, IniSelectKey(s, "K"));  // names are case-sensitive
        }
        {
            SCOPED_TRACE("missing section after a good one");
            ASSERT_EQ(0, IniSelectSection(s, "a"));
            ASSERT_EQ(0, IniSelectKey(s, "k"));
            EXPECT_EQ(-1, IniSelectSection(s, "missing"));
            ExpectReadersFail(s);
            EXPECT_EQ(-1, IniSelectKey(s, "k"));  // exists in the section selected before
            ExpectReadersFail(s);
            EXPECT_EQ(-1, IniSelectSection(s, "A"));
        }
        {
            SCOPED_TRACE("null names change nothing");
            ASSERT_EQ(0, IniSelectSection(s, "b"));
            ASSERT_EQ(0, IniSelectKey(s, "k"));
            // Null is rejected before the selection is touched, unlike an unknown name, so k of
            // [b] still reads 3.
            EXPECT_EQ(-1, IniSelectSection(s, nullptr));
            EXPECT_EQ(-1, IniSelectKey(s, nullptr));
            int32_t value = kUnset;
            EXPECT_EQ(0, IniGetInt(s, &value));
            EXPECT_EQ(3, value);
        }
        {
            SCOPED_TRACE("reselecting a section clears its key");
            // Section b and its key k are still selected from the block above, which shows that
            // choosing the current section again is not a no-op.
            ASSERT_EQ(0, IniSelectSection(s, "b"));
            ExpectReadersFail(s);
        }
        int32_t value = kUnset;
        // A key above the first header is also reached by selecting a section first and then the
        // key.
        ASSERT_EQ(0, IniSelectSection(s, ""));
        ASSERT_EQ(0, IniSelectKey(s, "top"));
        EXPECT_EQ(0, IniGetInt(s, &value));
        EXPECT_EQ(0, value);
    });
}

// The other arguments are all usable, so the null handle alone accounts for each -1. No file is
// needed, hence no fixture.
TEST(IniNullHandleTest, EveryOperationFails) {
    char buffer[4];
    int32_t i = 0;
    double d = 0;
    EXPECT_EQ(-1, IniSelectSection(nullptr, "a"));
    EXPECT_EQ(-1, IniSelectKey(nullptr, "a"));
    EXPECT_EQ(-1, IniGetString(nullptr, buffer, sizeof(buffer)));
    EXPECT_EQ(-1, IniGetInt(nullptr, &i));
    EXPECT_EQ(-1, IniGetDouble(nullptr, &d));
    EXPECT_EQ(-1, IniGetBool(nullptr, &i));
    EXPECT_EQ(-1, IniSetListSeparators(nullptr, ":"));
    EXPECT_EQ(-1, IniListCount(nullptr));
    EXPECT_EQ(-1, IniListSelect(nullptr, 0));
}

// Restores the numeric locale however the test ends.
class NumericLocale {
public:
    // Passing nullptr only queries the locale. The name is copied into a std::string because later
    // setlocale calls may overwrite the returned text.
    NumericLocale() : saved_(setlocale(LC_NUMERIC, nullptr)) {}
    ~NumericLocale() { setlocale(LC_NUMERIC, saved_.c_str()); }
    // Installed locales differ between systems, so several names are tried, and each must actually
    // report a comma. A candidate that loads without one stays in force until the next succeeds or
    // the destructor restores the old locale.
    bool SetDecimalComma() {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8",
                                 "nl_NL.UTF-8", "ru_RU.UTF-8", "es_ES.UTF-8", "it_IT.UTF-8", "pt_BR.UTF-8",
                                 "German_Germany.1252"}) {
            if (setlocale(LC_NUMERIC, name) && strcmp(localeconv()->decimal_point, ",") == 0)
                return true;
        }
        return false;
    }

private:
    std::string saved_;
};

TEST_F(IniReadTest, DecimalPointIsAlwaysAPeriod) {
    NumericLocale locale;
    if (!locale.SetDecimalComma())
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    // Guards the premise: strtod has to stop at the period and return 3.0, or the rows below would
    // pass without proving independence from the locale.
    ASSERT_EQ(3.0, strtod("3.5", nullptr)) << "the locale does not use a decimal comma";

    struct Row {
        std::string value;
        double expected;
    };
    // A reader that followed the locale would turn "3.5" into 3.0 and "1,5" into 1.5, so these
    // rows catch the mistake in both directions.
    const std::vector<Row> rows = {
        {"3.5", 3.5}, {"-0.25e1", -2.5}, {"1,5", 1.0}, {".5", 0.5}, {"1e999", DBL_MAX},
    };
    ForEachRow<Row>(rows, [](IniStore* s, const Row& row) {
        double target = kUnsetDouble;
        EXPECT_EQ(0, IniGetDouble(s, &target));
        EXPECT_EQ(row.expected, target);
    });
}

}  // namespace
