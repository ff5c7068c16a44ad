// The file format, IniOpen's modes and the life of the work copy.
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <cstring>

#include <string>
#include <vector>

#include "ini_test_support.h"

namespace {

using namespace std::string_literals;
using ini_test::Exists;
using ini_test::IniTest;
using ini_test::ReadAll;
using ini_test::WorkCopyOf;

struct FormatRow {
    const char* name;
    std::string text;
    std::string index;
};

TEST_F(IniTest, FileFormat) {
    const FormatRow rows[] = {
        {"empty file", "", ""},
        {"key before any header", "key=1", "[] key='1'"},
        {"header with blanks and comment", "  [  Main Section  ]  ; note\n", "[Main Section]"},
        {"header without ]", "[Main\nk=1\n", "[] k='1'"},
        {"= inside a header", "[a=b]", "[a=b]"},
        {"marker inside a header", "[;x]\n", "[;x]"},
        {"rest after ] ignored", "[a] x=1 ] [b]\nk=1", "[a] k='1'"},
        {"[ inside a header", "[ [x] ]", "[[x]"},
        {"empty header", "[]]\nk=1", "[] k='1'"},
        {"blanks around name and value", "  key  =  value  ", "[] key='  value  '"},
        {"tabs around name and value", "\t[a]\t\n\tk\t=\t1", "[a] k='\t1'"},
        {"blank inside a key name", "my key = 1", "[] my key=' 1'"},
        {"lines without key", "key\n=value\n", ""},
        {"further = in the value", "k=a=b", "[] k='a=b'"},
        {"empty values", "key=;b\nk2=\n", "[] key='' k2=''"},
        {"comment lines", "; note\n   ; note\n;[x]\nk;x=1", "[] k;x='1'"},
        {"marker inside a value", "key=a;b", "[] key='a;b'"},
        {"marker after a blank", "key=a ;b\nk2=a\t;b", "[] key='a ' k2='a\t'"},
        {"] before a name", "]key=1\n]]=2\n", "[] key='1'"},
        {"] and [ inside a key name", "a]b[c=1", "[] a]b[c='1'"},
        {"unnamed section stands first", "k=0\n[a]\nx=1\n[]\nj=2", "[] k='0' j='2' [a] x='1'"},
        {"unnamed header after named ones", "[a]\nx=1\n[b]\n[]\nk=1", "[] k='1' [a] x='1' [b]"},
        {"repeated section", "[a]\nk=1\n[b]\n[a]\nk=2", "[a] k='2' [b]"},
        {"repeated key keeps its place", "[a]\nk=1\nj=1\nk=22\n", "[a] k='22' j='1'"},
        {"names are case-sensitive", "[A]\nKey=1\nkey=2\n[a]", "[A] Key='1' key='2' [a]"},
        {"vertical tab stays in a value", "k=a\vb", "[] k='a\vb'"},
        {"last line without line end", "[a]\nk=last", "[a] k='last'"},
        {"Ctrl-Z ends the text", "[a]\nk=12\x1A" "3\nj=4\n", "[a] k='12'"},
        {"Ctrl-Z at the start", "\x1A[a]\nk=1", ""},
        {"Ctrl-Z in a header", "[a\x1A]\nk=1", ""},
        {"Ctrl-Z in a key name", "k\x1A=1", ""},
        {"NUL inside a key name cuts it", "a\0b=1"s, "[] a='1'"},
        {"NUL in a value is kept", "k=1\0002"s, "[] k='1\0002'"s},
        {"NUL line without =", "\0\0\0\n"s, ""},
    };
    for (const FormatRow& row : rows)
        EXPECT_EQ(row.index, IndexOf(row.text)) << row.name;
}

TEST_F(IniTest, CommentMarkers) {
    struct Row {
        const char* marker;
        std::string text;
        std::string index;
    };
    const Row rows[] = {
        // No marker: nothing is a comment.
        {nullptr, ";x=1\nk=a ;b", "[] ;x='1' k='a ;b'"},
        {"", ";x=1\nk=a ;b", "[] ;x='1' k='a ;b'"},
        {"#", "#c\n;k=1\nj=2 #x", "[] ;k='1' j='2 '"},
        // Longer markers: a partial match is ordinary text at its own place.
        {"//", "// c\nk=1 // x\nj=a//b\n/k=2\nm= /x", "[] k='1 ' j='a//b' /k='2' m=' /x'"},
        {";;", "k= ;;c\nj=;x;;y\n;;[a]\n;a=1", "[] k=' ' j=';x;;y' ;a='1'"},
        // A blank inside the marker re-arms the check, so it never matches.
        {"; ", "k=a ; b", "[] k='a ; b'"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.index, IndexOf(row.text, row.marker)) << (row.marker ? row.marker : "(null)");
}

TEST_F(IniTest, LineEndsGiveTheSameIndex) {
    const std::vector<std::string> lines = {
        "; settings", "[a]", "k=1", "  j = two ; note", "", "[b]", "x=", "y=3",
    };
    const std::string expected = "[a] k='1' j=' two ' [b] x='' y='3'";
    for (const char* end : {"\n", "\r\n", "\r", "\f", "\n\r", "\r\r\n"}) {
        std::string text;
        for (const std::string& line : lines)
            text += line + end;
        EXPECT_EQ(expected, IndexOf(text)) << "line end " << testing::PrintToString(std::string(end));
        text.resize(text.size() - strlen(end));
        EXPECT_EQ(expected, IndexOf(text)) << "without last line end";
    }
}

TEST_F(IniTest, Modes) {
    struct Row {
        const char* mode;
        bool fileExists;
        bool opens;
    };
    const Row rows[] = {
        {"r", true, true},   {"a", true, true},   {"w", true, true},
        {"r", false, false}, {"a", false, false}, {"w", false, true},
        {"rb", true, true},  {"w+", true, true},  {"x", true, false},
        {"R", true, false},  {"", true, false},   {nullptr, true, false},
    };
    for (const Row& row : rows) {
        const std::string label = std::string(row.mode ? row.mode : "(null)") +
                                  (row.fileExists ? " existing" : " missing");
        const std::string path = PathOf("mode.ini");
        std::remove(path.c_str());
        if (row.fileExists)
            ini_test::WriteAll(path, "[a]\nk=1\n");
        IniStore* store = IniOpen(path.c_str(), row.mode, ";");
        EXPECT_EQ(row.opens, store != nullptr) << label;
        if (store) {
            EXPECT_TRUE(Exists(WorkCopyOf(path))) << label;
            EXPECT_EQ(row.fileExists ? 0 : -1, IniSelectSection(store, "a")) << label;
            IniClose(store);
        }
        EXPECT_FALSE(Exists(WorkCopyOf(path))) << label;
        // Only 'w' creates a missing file, and it stays empty; nothing else
        // ever changes the file.
        const bool created = !row.fileExists && row.opens;
        EXPECT_EQ(row.fileExists || created, Exists(path)) << label;
        if (Exists(path)) {
            EXPECT_EQ(row.fileExists ? "[a]\nk=1\n" : "", ReadAll(path)) << label;
        }
    }
}

TEST_F(IniTest, MissingOrEmptyPathIsRefused) {
    EXPECT_EQ(nullptr, IniOpen(nullptr, "r", ";"));
    EXPECT_EQ(nullptr, IniOpen("", "w", ";"));
}

TEST_F(IniTest, ExistingWorkCopyIsReplacedAndRemoved) {
    const std::string path = Fixture("[a]\nk=1\n", "x.ini");
    ini_test::WriteAll(WorkCopyOf(path), "old work copy, much longer than the text");
    EXPECT_TRUE(OpenChecked(path, [&](IniStore* s) {
        ASSERT_NE(nullptr, s);
        EXPECT_EQ(PathOf("x.in~"), WorkCopyOf(path));
    }));
}

// Its work copy would be the file itself, emptied at open and deleted at close.
TEST_F(IniTest, PathEndingInTildeIsRefused) {
    const std::string path = Fixture("[a]\nk=1\n", "backup.ini~");
    for (const char* mode : {"r", "w"})
        EXPECT_EQ(nullptr, IniOpen(path.c_str(), mode, ";")) << mode;
    EXPECT_EQ("[a]\nk=1\n", ReadAll(path));
    EXPECT_EQ(nullptr, IniOpen(PathOf("missing~").c_str(), "w", ";"));
    EXPECT_FALSE(Exists(PathOf("missing~")));
}

// A work copy that cannot be created fails the open; the folder in the way
// is neither emptied nor removed. (A read-only folder would do as well, but
// the tests may run as root, who can write anywhere.)
TEST_F(IniTest, WorkCopyThatCannotBeCreatedFailsTheOpen) {
    const std::string path = Fixture("[a]\nk=1\n", "x.ini");
    ASSERT_EQ(0, mkdir(WorkCopyOf(path).c_str(), 0755));
    EXPECT_FALSE(OpenChecked(path));
    EXPECT_TRUE(std::filesystem::is_directory(WorkCopyOf(path)));

    // A file that mode 'w' created stays, empty, when the open fails later.
    const std::string created = PathOf("new.ini");
    ASSERT_EQ(0, mkdir(WorkCopyOf(created).c_str(), 0755));
    EXPECT_EQ(nullptr, IniOpen(created.c_str(), "w", ";"));
    EXPECT_TRUE(Exists(created));
    EXPECT_EQ("", ReadAll(created));
    EXPECT_TRUE(std::filesystem::is_directory(WorkCopyOf(created)));
}

// Mode 'w' creates only a missing file: one that exists but cannot be read
// fails the open and keeps its bytes.
TEST_F(IniTest, UnreadableFileIsNeverEmptied) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const std::string path = Fixture("[a]\nk=1\n", "locked.ini");
    ASSERT_EQ(0, chmod(path.c_str(), 0200));  // writable, not readable
    EXPECT_EQ(nullptr, IniOpen(path.c_str(), "w", ";"));
    ASSERT_EQ(0, chmod(path.c_str(), 0644));
    EXPECT_EQ("[a]\nk=1\n", ReadAll(path));
    EXPECT_FALSE(Exists(WorkCopyOf(path)));
}

// Reading a folder opened as a file fails at once: the open must fail, not
// loop, and leave no work copy.
TEST_F(IniTest, ReadErrorFailsTheOpen) {
    const std::string folder = PathOf("folder.ini");
    ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
    EXPECT_EQ(nullptr, IniOpen(folder.c_str(), "r", ";"));
    EXPECT_FALSE(Exists(WorkCopyOf(folder)));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// Offsets are unsigned 32-bit, so positions past 2 GiB must be reachable on a
// 32-bit host too. Writing far out makes a sparse file: no disk space used.
TEST_F(IniTest, SeeksPastTwoGiB) {
    const std::string path = PathOf("sparse.bin");
    const uint32_t far = 0xC0000000u;
    FILE* out = IniFileOpen(path.c_str(), "w+b");
    ASSERT_NE(nullptr, out);
    ASSERT_EQ(0, IniFileSeek(out, far));
    ASSERT_EQ('x', fputc('x', out));
    ASSERT_EQ(0, fclose(out));
    EXPECT_EQ(uint64_t{far} + 1, std::filesystem::file_size(path));

    FILE* in = IniFileOpen(path.c_str(), "rb");
    ASSERT_NE(nullptr, in);
    EXPECT_EQ(0, IniFileSeek(in, far));
    EXPECT_EQ('x', fgetc(in));
    EXPECT_EQ(0, IniFileSeek(in, 7));
    EXPECT_EQ(0, fgetc(in));
    fclose(in);
}

// Names, values and a comment marker that run across the parser's 256 KiB
// chunks are read whole.
TEST_F(IniTest, NamesAndMarkersAcrossChunks) {
    constexpr size_t kChunk = 262144;
    struct Row {
        const char* name;
        std::string line;   // the line that straddles the chunk boundary
        size_t split;       // how many of its bytes lie before the boundary
        std::string index;  // what that line adds
    };
    const Row rows[] = {
        {"key name", "longkeyname=v", 4, " longkeyname='v'"},
        {"section name", "[section name]", 5, " [section name]"},
        {"value", "k=value text", 5, " k='value text'"},
        {"marker split", "k=1 //c", 5, " k='1 '"},
        {"held marker byte then name", "/x=1", 1, " /x='1'"},
    };
    for (const Row& row : rows) {
        const std::string head = "[a]\n";
        std::string text = head + "pad=";
        const size_t lineStart = kChunk - row.split;
        const size_t padding = lineStart - text.size() - 1;
        text += std::string(padding, 'p') + "\n" + row.line + "\nlast=1";
        ASSERT_EQ(lineStart, text.find(row.line));
        const std::string expected = "[a] pad='" + std::string(padding, 'p') + "'" + row.index + " last='1'";
        std::string index = "<open failed>";
        OpenChecked(Fixture(text), [&](IniStore* s) { if (s) index = ini_test::Dump(s); }, "//");
        EXPECT_TRUE(index == expected) << row.name << ": " << index.substr(index.size() > 60 ? index.size() - 60 : 0);
    }
}

// Input a server admin or a broken editor might produce. None may crash,
// change the file or leave a work copy (OpenChecked checks all of it).
TEST_F(IniTest, BadInput) {
    std::string high;
    for (int c = 128; c < 256; ++c)
        high += static_cast<char>(c);
    const std::string mib(1u << 20, 'x');

    struct Row {
        const char* name;
        std::string text;
        std::string index;  // "<open failed>" when the open must fail
    };
    const Row rows[] = {
        {"bytes 128-255 everywhere", "[" + high + "]\n" + high + "=" + high + "\n",
         "[" + high + "] " + high + "='" + high + "'"},
        {"NUL starting a key name", "[a]\nk=1\n\0x=2\n"s, "<open failed>"},
        {"NUL starting the first key", "\0=1"s, "<open failed>"},
        {"NUL starting a section name", "[\0a]\nk=1"s, "[] k='1'"},
        {"Ctrl-Z mid-file", "[a]\nk=1\x1A\n[b]\nj=2\n", "[a] k='1'"},
        {"single 1 MiB line", mib, ""},
        {"1 MiB value", "k=" + mib, "[] k='" + mib + "'"},
        {"1 MiB key name", mib + "=1", "[] " + mib + "='1'"},
        {"header without ]", "[a\n[b\nk=1", "[] k='1'"},
        {"only comments", "; one\n;two\n   ; three", ""},
        {"only blanks and line ends", " \t\n\r\n\f\v\n", ""},
        {"CR-only line ends", "[a]\rk=1\rj=2\r", "[a] k='1' j='2'"},
        {"form-feed line ends", "[a]\fk=1\fj=2", "[a] k='1' j='2'"},
        {"repeated sections and keys", "[a]\nk=1\n[a]\nk=2\n[b]\nk=3\n[a]\nk=4\nj=5",
         "[a] k='4' j='5' [b] k='3'"},
        {"numbers too large", "[n]\nbig=99999999999\nneg=-99999999999", "[n] big='99999999999' neg='-99999999999'"},
        {"nan and inf", "[n]\nnan=nan\ninf=inf\nninf=-infinity", "[n] nan='nan' inf='inf' ninf='-infinity'"},
        {"lone brackets and =", "[\n]\n=\n[]\n", "[]"},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(row.index == IndexOf(row.text)) << row.name;
}

// What the readers make of the bad numbers above.
TEST_F(IniTest, BadNumbersFallBackSafely) {
    const std::string text = "[n]\nbig=99999999999\nneg=-99999999999\nnan=nan\ninf=inf\n"
                             "ninf=-infinity\nhuge=1e999\nspaces=" + std::string(1u << 20, ' ') + "42";
    OpenChecked(Fixture(text), [](IniStore* s) {
        ASSERT_NE(nullptr, s);
        ASSERT_EQ(0, IniSelectSection(s, "n"));
        struct Row {
            const char* key;
            int32_t asInt;
            double asDouble;
        };
        constexpr int32_t kUnset = -5;
        const Row rows[] = {
            {"big", INT32_MAX, 99999999999.0},
            {"neg", INT32_MIN, -99999999999.0},
            {"nan", kUnset, kUnset},
            {"inf", kUnset, kUnset},
            {"ninf", kUnset, kUnset},
            {"huge", 1, DBL_MAX},
            {"spaces", 42, 42.0},
        };
        for (const Row& row : rows) {
            ASSERT_EQ(0, IniSelectKey(s, row.key)) << row.key;
            int32_t i = kUnset;
            double d = kUnset;
            EXPECT_EQ(0, IniGetInt(s, &i)) << row.key;
            EXPECT_EQ(0, IniGetDouble(s, &d)) << row.key;
            EXPECT_EQ(row.asInt, i) << row.key;
            EXPECT_EQ(row.asDouble, d) << row.key;
        }
    });
}

}  // namespace
