// List mode of the INI store: splitting a value and walking its elements.
#include <cstring>
#include <string>
#include <vector>

#include "ini_test_support.h"

namespace {

using ini_test::IniTest;

// No fixture holds this number, so a target that still has it was left alone by the reader.
constexpr int32_t kUnset = -12345;

// The buffer is filled beforehand so that a read that finds no element shows up as "untouched",
// which an empty element, read as "", does not.
std::string ReadElement(IniStore* s, int* result) {
    char buffer[64];
    strcpy(buffer, "untouched");
    *result = IniGetString(s, buffer, sizeof(buffer));
    return buffer;
}

TEST_F(IniTest, ListSplit) {
    struct Row {
        const char* separators;
        std::string value;
        int count;
        std::vector<std::string> elements;  // as IniGetString reads them
    };
    // The separators form a set, so their order does not matter, and each one ends an element:
    // "1:2:" has three, the last one empty. An empty value has no elements, but a blank one has a
    // single empty element. When the blank is itself a separator, a run of blanks is one break and
    // merges with a comma after it, so "1 ,2" gives 2; a blank after the comma ends an empty
    // element, so "1, 2" gives 3.
    const std::vector<Row> rows = {
        {":,", "255:0:0", 3, {"255", "0", "0"}},
        {":,", "255,0", 2, {"255", "0"}},
        {",:", "255,0", 2, {"255", "0"}},
        {":,", "1::2", 3, {"1", "", "2"}},
        {":,", "255, 128 :64", 3, {"255", "128", "64"}},
        {":,", "7", 1, {"7"}},
        {":,", "   1:2:3  ", 3, {"1", "2", "3"}},
        {":,", "1:2:", 3, {"1", "2", ""}},
        {":,", ":", 2, {"", ""}},
        {":,", "   ", 1, {""}},
        {":,", "", 0, {}},
        {" ", "1  2", 2, {"1", "2"}},
        {" ", "1 2 3", 3, {"1", "2", "3"}},
        {" ,", "1 ,2", 2, {"1", "2"}},
        {" ,", "1, 2", 3, {"1", "", "2"}},
        {" \t", "1 \t 2", 2, {"1", "2"}},
        {"\xFF", "a\xFF" "b", 2, {"a", "b"}},
    };
    std::string text = "[l]\n";
    // Row i becomes key k<i>, so one file serves all rows while the separators change from row to
    // row.
    for (size_t i = 0; i < rows.size(); ++i)
        text += "k" + std::to_string(i) + "=" + rows[i].value + "\n";
    OpenChecked(Fixture(text), [&](IniStore* s) {
        ASSERT_NE(nullptr, s);
        ASSERT_EQ(0, IniSelectSection(s, "l"));
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& row = rows[i];
            SCOPED_TRACE(testing::PrintToString(row.separators) + " on " + testing::PrintToString(row.value));
            ASSERT_EQ(0, IniSetListSeparators(s, row.separators));
            ASSERT_EQ(0, IniSelectKey(s, ("k" + std::to_string(i)).c_str()));
            EXPECT_EQ(row.count, IniListCount(s));
            std::vector<std::string> elements;
            int result = 0;
            for (;;) {
                const std::string element = ReadElement(s, &result);
                // Only a negative result ends the walk. An empty element returns 0, and stopping
                // there would cut "1::2" short after its first element.
                if (result < 0)
                    break;
                elements.push_back(element);
                // Ends the test if the cursor ever stops advancing, which would otherwise loop
                // without end.
                ASSERT_LE(elements.size(), 16u);
            }
            EXPECT_EQ(row.elements, elements);
        }
    });
}

class IniListTest : public IniTest {
protected:
    // Runs the body with section c selected and list mode on, but no key selected: the body does
    // that itself. Both sections have an rgb key with different numbers, so a list left over from
    // the other section can be told apart.
    void WithList(const std::function<void(IniStore*)>& body) {
        const char* text =
            "[c]\nrgb=255:128:64\nempty=\nblank=   \nwords=true:FALSE:x\nlong=abcdef:gh\n"
            "nums=1.5,-2,x\n[d]\nrgb=1:2:3\n";
        OpenChecked(Fixture(text), [&](IniStore* s) {
            ASSERT_NE(nullptr, s);
            ASSERT_EQ(0, IniSelectSection(s, "c"));
            ASSERT_EQ(0, IniSetListSeparators(s, ":,"));
            body(s);
        });
    }
    // Returns kUnset both when no element is left and when the element is no number; the result
    // tells them apart, -1 for the first and 0 for the second.
    static int32_t NextInt(IniStore* s, int* result) {
        int32_t value = kUnset;
        *result = IniGetInt(s, &value);
        return value;
    }
};

TEST_F(IniListTest, ReadsWalkTheElementsInOrder) {
    WithList([](IniStore* s) {
        ASSERT_EQ(0, IniSelectKey(s, "rgb"));
        int result = 0;
        EXPECT_EQ(255, NextInt(s, &result));
        EXPECT_EQ(128, NextInt(s, &result));
        EXPECT_EQ(64, NextInt(s, &result));
        EXPECT_EQ(0, result);
        // The third read still succeeded; only the one after the last element reports the end.
        EXPECT_EQ(kUnset, NextInt(s, &result));
        EXPECT_EQ(-1, result);
    });
}

TEST_F(IniListTest, SelectMovesTheCursor) {
    WithList([](IniStore* s) {
        ASSERT_EQ(0, IniSelectKey(s, "rgb"));
        int result = 0;
        EXPECT_EQ(0, IniListSelect(s, 2));  // splits on first use
        EXPECT_EQ(64, NextInt(s, &result));
        EXPECT_EQ(0, IniListSelect(s, 0));  // backwards starts again
        EXPECT_EQ(255, NextInt(s, &result));
        EXPECT_EQ(0, IniListSelect(s, 1));  // already there
        // Number 3 is refused while the cursor stands at 1, yet accepted further down once reads
        // have carried the cursor to 3.
        EXPECT_EQ(-1, IniListSelect(s, 3));
        EXPECT_EQ(-1, IniListSelect(s, UINT32_MAX));
        EXPECT_EQ(128, NextInt(s, &result)) << "a failed select moved the cursor";
        EXPECT_EQ(64, NextInt(s, &result));
        // The cursor now stands past the last element: selecting that number
        // succeeds without moving, and the read after it finds nothing.
        EXPECT_EQ(0, IniListSelect(s, 3));
        EXPECT_EQ(kUnset, NextInt(s, &result));
        EXPECT_EQ(-1, result);
        EXPECT_EQ(-1, IniListSelect(s, 4));
        EXPECT_EQ(0, IniListSelect(s, 1));
        EXPECT_EQ(128, NextInt(s, &result));
    });
}

TEST_F(IniListTest, NewSelectionOrSeparatorsRestartTheList) {
    // Each step first leaves the cursor past the first element, so a list that was not restarted
    // would give 128 instead of the first number.
    WithList([](IniStore* s) {
        int result = 0;
        ASSERT_EQ(0, IniSelectKey(s, "rgb"));
        EXPECT_EQ(255, NextInt(s, &result));
        ASSERT_EQ(0, IniSelectKey(s, "rgb"));
        EXPECT_EQ(255, NextInt(s, &result)) << "after IniSelectKey";
        ASSERT_EQ(0, IniSetListSeparators(s, ":,"));
        EXPECT_EQ(255, NextInt(s, &result)) << "after IniSetListSeparators";
        ASSERT_EQ(0, IniSelectSection(s, "d"));
        ASSERT_EQ(0, IniSelectKey(s, "rgb"));
        EXPECT_EQ(1, NextInt(s, &result)) << "after IniSelectSection";
        // Counting also puts the cursor back to the first element, so a count in the middle of a
        // walk begins it again.
        EXPECT_EQ(3, IniListCount(s));
        EXPECT_EQ(1, NextInt(s, &result)) << "after IniListCount";
    });
}

TEST_F(IniListTest, EmptyAndBlankValues) {
    WithList([](IniStore* s) {
        int result = 0;
        ASSERT_EQ(0, IniSelectKey(s, "empty"));
        EXPECT_EQ(0, IniListCount(s));
        EXPECT_EQ(-1, IniListSelect(s, 0));
        EXPECT_EQ(kUnset, NextInt(s, &result));
        EXPECT_EQ(-1, result);
        EXPECT_EQ("untouched", ReadElement(s, &result));
        EXPECT_EQ(-1, result);

        ASSERT_EQ(0, IniSelectKey(s, "blank"));
        EXPECT_EQ(0, IniListSelect(s, 0));
        // The read succeeds and uses up the element without storing a number, which is why
        // selecting 1 is accepted next.
        EXPECT_EQ(kUnset, NextInt(s, &result)) << "one empty element holds no number";
        EXPECT_EQ(0, result);
        EXPECT_EQ(0, IniListSelect(s, 1)) << "just past the only element";
        EXPECT_EQ(-1, IniListSelect(s, 2));

        EXPECT_EQ(-1, IniSelectKey(s, "missing"));
        // After the failed select no key is current: the blank value selected before would have
        // counted 1, and an empty one 0.
        EXPECT_EQ(-1, IniListCount(s));
        EXPECT_EQ(-1, IniListSelect(s, 0));
    });
}

TEST_F(IniListTest, EveryReaderTakesOneElement) {
    WithList([](IniStore* s) {
        int32_t flag = kUnset;
        ASSERT_EQ(0, IniSelectKey(s, "words"));
        EXPECT_EQ(0, IniGetBool(s, &flag));
        EXPECT_EQ(1, flag);
        EXPECT_EQ(0, IniGetBool(s, &flag));
        EXPECT_EQ(0, flag);
        // A word that is no boolean fails with -1, unlike IniGetInt and IniGetDouble, which return
        // 0 and leave the target as it was.
        EXPECT_EQ(-1, IniGetBool(s, &flag));
        EXPECT_EQ(-1, IniGetBool(s, &flag));

        double d = 0;
        ASSERT_EQ(0, IniSelectKey(s, "nums"));
        EXPECT_EQ(0, IniGetDouble(s, &d));
        EXPECT_EQ(1.5, d);
        EXPECT_EQ(0, IniGetDouble(s, &d));
        EXPECT_EQ(-2.0, d);
        EXPECT_EQ(0, IniGetDouble(s, &d));
        EXPECT_EQ(-2.0, d) << "x is no number";
        EXPECT_EQ(-1, IniGetDouble(s, &d));

        char buffer[8];
        memset(buffer, 'z', sizeof(buffer));
        ASSERT_EQ(0, IniSelectKey(s, "long"));
        // Size 4 leaves room for three characters and the terminator, so "abcdef" is cut to "abc"
        // and the result is the copied length. The cut-off rest is dropped: the next read gives
        // "gh", not "def".
        EXPECT_EQ(3, IniGetString(s, buffer, 4));
        EXPECT_STREQ("abc", buffer);
        // Shows that nothing was written beyond the given size.
        EXPECT_EQ('z', buffer[4]);
        EXPECT_EQ(2, IniGetString(s, buffer, 4));
        EXPECT_STREQ("gh", buffer);
    });
}

TEST_F(IniListTest, EmptySeparatorsLeaveListMode) {
    // The cast is needed: a bare nullptr beside a string literal would leave the list without one
    // common element type.
    for (const char* off : {"", static_cast<const char*>(nullptr)}) {
        WithList([off](IniStore* s) {
            ASSERT_EQ(0, IniSelectKey(s, "rgb"));
            // Moves the cursor to 128 first, so reading 255 after the switch shows that it no
            // longer counts.
            EXPECT_EQ(0, IniListSelect(s, 1));
            ASSERT_EQ(0, IniSetListSeparators(s, off));
            int result = 0;
            // The number is read from the front of "255:128:64" and ends at the first colon.
            EXPECT_EQ(255, NextInt(s, &result)) << "reads the whole value";
            EXPECT_EQ(255, NextInt(s, &result)) << "and no cursor moves";
            EXPECT_EQ("255:128:64", ReadElement(s, &result));
            EXPECT_EQ(-1, IniListCount(s));
            EXPECT_EQ(-1, IniListSelect(s, 0));
            ASSERT_EQ(0, IniSelectKey(s, "empty"));
            EXPECT_EQ(0, IniListCount(s)) << "an empty value counts before the mode";
        });
    }
}

// The weapon-profile loader's colour read, with a default colour as base.
TEST_F(IniListTest, ColourReadAsTheLoaderDoesIt) {
    const char* text = "[cstrike]\nDefaultColor=255:0:0\n1_rgb=0:255\n2_rgb=10,20,30\n3_rgb=-1:x\n";
    OpenChecked(Fixture(text), [](IniStore* s) {
        ASSERT_NE(nullptr, s);
        ASSERT_EQ(0, IniSelectSection(s, "cstrike"));
        // Takes the base colour by value and replaces only the parts for which the file gives a
        // number above 0. With base 255,0,0 the value "0:255" keeps 255 because 0 does not count,
        // sets the second part to 255, and has no third element, so the result is 255,255,0. A
        // missing key returns the base unchanged.
        auto readColour = [s](const char* key, std::vector<int32_t> colour) {
            EXPECT_EQ(0, IniSetListSeparators(s, ":,"));
            if (IniSelectKey(s, key) == 0) {
                for (uint32_t i = 0; i < 3; ++i) {
                    int32_t value = 0;
                    // For "0:255", selecting 2 still succeeds because the cursor already stands
                    // just past the end; it is the IniGetInt after it that fails, so both results
                    // must be checked.
                    if (IniListSelect(s, i) == 0 && IniGetInt(s, &value) == 0 && value > 0)
                        colour[i] = value;
                }
            }
            // Runs whether or not the key was found, so list mode does not stay on for later
            // reads.
            EXPECT_EQ(0, IniSetListSeparators(s, ""));
            return colour;
        };
        const std::vector<int32_t> base = readColour("DefaultColor", {0, 0, 0});
        EXPECT_EQ((std::vector<int32_t>{255, 0, 0}), base);
        EXPECT_EQ((std::vector<int32_t>{255, 255, 0}), readColour("1_rgb", base));
        EXPECT_EQ((std::vector<int32_t>{10, 20, 30}), readColour("2_rgb", base));
        EXPECT_EQ((std::vector<int32_t>{255, 0, 0}), readColour("3_rgb", base));
        EXPECT_EQ((std::vector<int32_t>{255, 0, 0}), readColour("4_rgb", base));
        // List mode is off again: numbers come from the whole value.
        ASSERT_EQ(0, IniSelectKey(s, "2_rgb"));
        double d = 0;
        EXPECT_EQ(0, IniGetDouble(s, &d));
        EXPECT_EQ(10.0, d);
    });
}

}  // namespace
