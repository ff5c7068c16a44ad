// The players file's text: its lines read into the table, and the table
// written out as lines.
#include <cstring>

#include "config/player_file.h"

namespace {

// WritePlayerText writes kPlayerFileVersionLine, which must split into exactly this word and
// kVersion, or a saved file could not be read back.
constexpr const char* kVersionWord = "emberline_players";
constexpr const char* kVersion = "1";
// The leading '#' makes the reader skip this line.
constexpr const char* kCommentLine = "# auth ID, laser on|off, view show|hide; the player seen longest ago first";

// At most three words are looked at; a fourth makes the line garbled.
constexpr int kWordsMax = 4;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The words point into the line and are not NUL-terminated. count may exceed kWordsMax, while the
// arrays hold the first four words only.
struct Words {
    const char* start[kWordsMax];
    uint32_t length[kWordsMax];
    int count;
    bool printable;  // no control byte (a NUL included) and nothing beyond ASCII
};

// Runs of blanks count as one gap: "X  on hide" gives three words of lengths 1, 2 and 4.
// Everything but space and tab belongs to a word, so control bytes end up in one and clear
// printable.
Words SplitLine(const char* line, uint32_t length) {
    Words w = {};
    w.printable = true;
    uint32_t i = 0;
    while (i < length) {
        while (i < length && IsBlank(line[i]))
            ++i;
        if (i == length)
            break;
        const uint32_t begin = i;
        while (i < length && !IsBlank(line[i])) {
            const unsigned char c = static_cast<unsigned char>(line[i]);
            if (c < 0x21 || c > 0x7E)
                w.printable = false;
            ++i;
        }
        if (w.count < kWordsMax) {
            w.start[w.count] = line + begin;
            w.length[w.count] = i - begin;
        }
        // Counts words that were not stored as well, so a line of five words still fails the test
        // for exactly three.
        ++w.count;
    }
    return w;
}

// The lengths are compared first, so "o" or "only" does not match "on". Case matters.
bool WordIs(const Words& w, int n, const char* text) {
    const uint32_t length = static_cast<uint32_t>(strlen(text));
    return w.length[n] == length && memcmp(w.start[n], text, length) == 0;
}

// 1 for the first word, 0 for the second, -1 for neither.
int EitherWord(const Words& w, int n, const char* yes, const char* no) {
    return WordIs(w, n, yes) ? 1 : WordIs(w, n, no) ? 0 : -1;
}

// Carries what one read needs from line to line: whether the version line has been seen, and how
// many lines were bad.
class LineReader {
public:
    explicit LineReader(const PlayerLineListener* listener) : listener_(listener) {}

    // False once nothing after this line is to be read.
    bool Read(const char* line, uint32_t length, uint32_t number) {
        // Removed before the length test, so a Windows line ending does not count towards the
        // limit.
        if (length > 0 && line[length - 1] == '\r')
            --length;
        // Comes before the comment test, so an overlong comment is a bad line too and keeps the
        // file from being written.
        if (length > kPlayerLineMax)
            return Bad(number, PlayerLineProblem::kTooLong);
        const Words w = SplitLine(line, length);
        // The count is tested first because a blank line has no first word to look at. Comments
        // are skipped before the printable test and may hold any bytes.
        if (w.count == 0 || (w.start[0][0] == '#'))
            return true;
        if (!w.printable)
            return Bad(number, PlayerLineProblem::kGarbled);
        // A repeated "emberline_players 1" further down is accepted, while another version ends
        // the read wherever it stands.
        const bool versionLine = w.count == 2 && WordIs(w, 0, kVersionWord);
        if (!versionSeen_) {
            if (!versionLine) {
                Bad(number, PlayerLineProblem::kNoVersionLine);
                return false;
            }
            versionSeen_ = true;
        }
        if (versionLine) {
            if (WordIs(w, 1, kVersion))
                return true;
            Bad(number, PlayerLineProblem::kUnknownVersion);
            return false;
        }
        return Player(w, number);
    }

    uint32_t bad() const { return bad_; }

private:
    bool Player(const Words& w, uint32_t number) {
        const int laser = w.count == 3 ? EitherWord(w, 1, "on", "off") : -1;
        const int view = w.count == 3 ? EitherWord(w, 2, "show", "hide") : -1;
        // The length test leaves room for the NUL added after the copy.
        if (laser < 0 || view < 0 || w.length[0] >= kAuthIdSize)
            return Bad(number, PlayerLineProblem::kGarbled);
        char authId[kAuthIdSize];
        memcpy(authId, w.start[0], w.length[0]);
        authId[w.length[0]] = '\0';
        if (!IsRememberableAuthId(authId))
            return Bad(number, PlayerLineProblem::kSharedId);
        // The first line for an ID wins. This works because ReadPlayerText starts a new mark, so
        // only IDs from this read count as marked.
        if (IsMarked(authId))
            return Bad(number, PlayerLineProblem::kDuplicate);
        // Each player read becomes the newest, so a file written oldest first restores the same
        // order in the table.
        RememberMarked(authId, RememberedChoice{laser == 1, view == 1});
        return true;
    }

    // Returns true so that callers can pass it on and reading continues; the two version problems
    // return false themselves.
    bool Bad(uint32_t number, PlayerLineProblem problem) {
        ++bad_;
        if (listener_ && listener_->badLine)
            listener_->badLine(listener_->context, number, problem);
        return true;
    }

    const PlayerLineListener* listener_;
    bool versionSeen_ = false;
    uint32_t bad_ = 0;
};

struct WriteState {
    FILE* file;
    bool ok;
};

// EachRememberedChoice cannot be stopped midway, so after a failed write the remaining visits do
// nothing.
void WriteOne(void* context, const char* authId, const RememberedChoice& choice) {
    WriteState& s = *static_cast<WriteState*>(context);
    if (s.ok && fprintf(s.file, "%s %s %s\n", authId, choice.laserAllowed ? "on" : "off",
                        choice.showLasers ? "show" : "hide") < 0)
        s.ok = false;
}

}  // namespace

const char* DescribeLineProblem(PlayerLineProblem problem) {
    switch (problem) {
    case PlayerLineProblem::kGarbled:
        return "garbled (want: auth ID, on or off, show or hide)";
    case PlayerLineProblem::kTooLong:
        return "too long (at most 127 characters)";
    case PlayerLineProblem::kNoVersionLine:
        return "no version line \"emberline_players 1\" before it: nothing after it is read";
    case PlayerLineProblem::kUnknownVersion:
        return "unknown version (this plug-in reads \"emberline_players 1\"): nothing after it is read";
    case PlayerLineProblem::kSharedId:
        return "an auth ID many players share, never remembered";
    case PlayerLineProblem::kDuplicate:
        return "an auth ID already read on an earlier line";
    }
    return "unreadable";
}

// The text needs no closing NUL, since memchr is bounded by length. For "a\nb", length 3, the
// lines are 0 to 1 and 2 to 3, then start is 4 and the loop ends. A final newline adds no empty
// line.
uint32_t ReadPlayerText(const char* text, uint32_t length, const PlayerLineListener* listener) {
    StartMarking();
    LineReader reader(listener);
    uint32_t number = 1;
    uint32_t start = 0;
    while (start < length) {
        const void* found = memchr(text + start, '\n', length - start);
        const uint32_t end = found ? static_cast<uint32_t>(static_cast<const char*>(found) - text) : length;
        if (!reader.Read(text + start, end - start, number))
            break;
        start = end + 1;
        ++number;
    }
    return reader.bad();
}

// True covers the fprintf calls only: bytes still buffered can fail when the file is flushed or
// closed.
bool WritePlayerText(FILE* file) {
    WriteState state = {file, true};
    if (fprintf(file, "%s\n%s\n", kPlayerFileVersionLine, kCommentLine) < 0)
        return false;
    EachRememberedChoice(WriteOne, &state);
    return state.ok;
}
