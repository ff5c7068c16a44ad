// Hash, trimming and the record index of the INI store.
#include <cstring>

#include "ini_test_support.h"

namespace {

using ini_test::Dump;
using ini_test::IniTest;

// Makes a fresh malloc copy of the text, terminator included. The tests free none of these copies:
// each goes straight to IniAddSection or IniAddKey, even where the name is a duplicate or the add
// is expected to fail.
char* Owned(const char* text) {
    char* copy = static_cast<char*>(malloc(strlen(text) + 1));
    strcpy(copy, text);
    return copy;
}

TEST(IniHashTest, MatchesStandardCrc32) {
    struct Row {
        const char* name;
        uint32_t hash;
    };
    // The empty name gives 0 because the CRC's starting value and its final inversion cancel out.
    // For the single byte 0xFF the table index is 0xFF ^ 0xFF = 0, which leaves 0x00FFFFFF, and
    // the final inversion makes that 0xFF000000.
    const Row rows[] = {
        {"", 0u},
        {"123456789", 0xCBF43926u},  // the CRC-32 check value
        {"a", 0xE8B7BE43u},
        {"abc", 0x352441C2u},
        {"\xFF", 0xFF000000u},        // bytes above 127 are taken unsigned
        {"DefaultColor", 0xA772F708u},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.hash, IniHash(row.name)) << '"' << row.name << '"';
    // A null name hashes like the empty one.
    EXPECT_EQ(0u, IniHash(nullptr));
}

TEST(IniTrimTest, RemovesBlanksAtBothEndsOnly) {
    struct Row {
        const char* text;
        const char* trimmed;
    };
    const Row rows[] = {
        {"  a b\t", "a b"},
        {"   ", ""},
        {"", ""},
        {"x", "x"},
        {"\r\n\v\f\t x \t\f\v\n\r", "x"},
        {"a  b", "a  b"},
        // Bytes above 127 are never blanks, whatever the locale thinks.
        {"\xA0x\x85", "\xA0x\x85"},
    };
    for (const Row& row : rows) {
        char buffer[64];
        // IniTrim edits the text in place, so each literal is first copied into a writable buffer;
        // a new row must fit its 64 bytes.
        strcpy(buffer, row.text);
        IniTrim(buffer);
        EXPECT_STREQ(row.trimmed, buffer) << '"' << row.text << '"';
    }
    // No result to compare: returning at all is the check.
    IniTrim(nullptr);
}

TEST_F(IniTest, RecordsKeepFirstPlaceAndUnnamedSectionFirst) {
    OpenChecked(Fixture(""), [](IniStore* s) {
        ASSERT_NE(nullptr, s);
        IniSection* a = IniAddSection(s, Owned("a"));
        IniSection* b = IniAddSection(s, Owned("b"));
        ASSERT_NE(nullptr, a);
        ASSERT_NE(nullptr, b);
        EXPECT_EQ(b, s->currentSection);
        // Adding a name that is already there returns the existing record and makes it current
        // again, so the keys added below land in a and not in b.
        EXPECT_EQ(a, IniAddSection(s, Owned("a")));
        EXPECT_EQ(a, s->currentSection);

        IniKey* k = IniAddKey(s, Owned("k"));
        ASSERT_NE(nullptr, k);
        EXPECT_EQ(k, IniAddKey(s, Owned("k")));
        EXPECT_NE(k, IniAddKey(s, Owned("K")));  // names are case-sensitive
        // An empty key name is refused, while an empty section name, further down, is valid.
        EXPECT_EQ(nullptr, IniAddKey(s, Owned("")));

        EXPECT_NE(a, IniAddSection(s, Owned("A")));
        IniSection* unnamed = IniAddSection(s, Owned(""));
        ASSERT_NE(nullptr, unnamed);
        // Added last, yet placed at the head; the named sections keep the order in which they were
        // first added.
        EXPECT_EQ(unnamed, s->firstSection);
        EXPECT_EQ("[] [a] k='' K='' [b] [A]", Dump(s));

        EXPECT_EQ(a, IniFindSection(s, "a"));
        EXPECT_EQ(nullptr, IniFindSection(s, "c"));
        EXPECT_EQ(k, IniFindKey(a, "k"));
        // A key lookup stays within its section: k exists, but only in a.
        EXPECT_EQ(nullptr, IniFindKey(b, "k"));
    });
}

// A direct add does not create a section to hold the key. The parser differs: a key line before
// any header ends up in the unnamed section.
TEST_F(IniTest, AddKeyNeedsACurrentSection) {
    OpenChecked(Fixture(""), [](IniStore* s) {
        ASSERT_NE(nullptr, s);
        EXPECT_EQ(nullptr, s->currentSection);
        EXPECT_EQ(nullptr, IniAddKey(s, Owned("k")));
    });
}

// Enough names that every chain holds several, including names whose hashes
// share the low byte: each must still be found as itself.
TEST_F(IniTest, EveryNameIsFoundThroughSharedChains) {
    std::string text;
    // For i = 12 this adds the section [s12] with the single line k12=12, so number, section, key
    // and value can be checked against each other.
    for (int i = 0; i < 700; ++i)
        text += "[s" + std::to_string(i) + "]\nk" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    OpenChecked(Fixture(text), [](IniStore* s) {
        ASSERT_NE(nullptr, s);
        int i = 0;
        for (const IniSection* section = s->firstSection; section; section = section->nextSection, ++i)
            EXPECT_EQ("s" + std::to_string(i), section->name);
        EXPECT_EQ(700, i);
        for (i = 0; i < 700; ++i) {
            const std::string n = std::to_string(i);
            ASSERT_EQ(0, IniSelectSection(s, ("s" + n).c_str())) << n;
            ASSERT_EQ(0, IniSelectKey(s, ("k" + n).c_str())) << n;
            int32_t value = -1;
            EXPECT_EQ(0, IniGetInt(s, &value));
            EXPECT_EQ(i, value);
            // The next number's key exists, but in another section: with s0 selected, k1 must not
            // be found although s1 holds it. For i = 699 the name k700 exists nowhere.
            EXPECT_EQ(-1, IniSelectKey(s, ("k" + std::to_string(i + 1)).c_str()));
        }
    });
}

TEST_F(IniTest, RemoveAllSectionsEmptiesTheIndex) {
    // The line before the header creates the unnamed section, so the removal has to clear both
    // kinds, and the lookups below must not reach removed records.
    OpenChecked(Fixture("k=1\n[a]\nx=2\n"), [](IniStore* s) {
        ASSERT_NE(nullptr, s);
        IniRemoveAllSections(s);
        EXPECT_EQ("", Dump(s));
        EXPECT_EQ(nullptr, IniFindSection(s, "a"));
        EXPECT_EQ(nullptr, IniFindSection(s, ""));
    });
}

TEST(IniCloseTest, NullHandleIsRefused) {
    EXPECT_EQ(-1, IniClose(nullptr));
}

}  // namespace
