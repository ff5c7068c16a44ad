// The scenario reader's state and its line handlers, shared by the files
// that read the settings (scenario_parser.cpp), the value forms
// (scenario_values.cpp) and the map, player and event lines
// (scenario_lines.cpp). Private to sim; the public face is scenario_parser.h.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "scenario.h"
#include "scenario_parser.h"

namespace sim {

constexpr int kMaxPlayers = 32;

std::string Trim(const std::string& text);
// The text after the first `count` words of the line.
std::string RestAfterWords(const std::string& line, size_t count);

class ScenarioReader {
public:
    ScenarioReader(const std::string& fileName, const std::string& baseDir);
    ParseResult Run(const std::string& text);

private:
    struct Reference {
        int player;
        int line;
    };

    ParseResult Failed();
    // Records the first fault; every reader returns its false.
    bool Fail(int line, const std::string& what);
    bool Line(const std::string& raw, int number);
    bool Finish();
    // The fault of a line that names a player no 'player' or 'bot' line defined.
    bool UnknownPlayer(const Reference& ref);
    // Hands each player the keys his lines gave him (`list`: his aim or his
    // walk), in time order, lines of one time in file order.
    template <typename Key>
    bool GiveToPlayers(const std::vector<std::pair<Reference, Key>>& keys, std::vector<Key> PlayerDef::*list);

    // --- values (scenario_values.cpp) ---
    bool Count(size_t least, size_t most, const std::string& shape);
    bool Number(const std::string& word, const std::string& what, double* out);
    bool Float(const std::string& word, const std::string& what, float* out);
    bool Whole(const std::string& word, const std::string& what, int* out);
    bool Time(const std::string& word, double* out);
    bool PlayerNumber(const std::string& word, int* out);
    // "x,y,z"
    bool Triple(const std::string& word, const std::string& what, Vector* out);
    bool Numbers(size_t first, size_t count, const std::string& what, float* out);
    bool SplitKeyValue(const std::string& word, KeyValue* out);
    bool RenderMode(const std::string& word, int* out);
    static Shape BoxOf(const float* v);

    // --- settings (scenario_parser.cpp) ---
    bool Title();
    bool GameDir();
    bool Ini();
    bool Seconds(const char* what, double least, bool zeroAllowed, double* out);
    bool FrameTime();
    bool Cvar();
    bool Panels();

    // --- maps, players, events (scenario_lines.cpp) ---
    bool Map();
    bool MapLine(const std::string& key);
    bool Player(bool bot);
    bool Aim();
    bool Walk();
    bool At();

    std::string file_;
    std::string baseDir_;
    Scenario scenario_;
    std::vector<std::string> words_;
    std::string text_;
    int line_ = 0;
    int lastLine_ = 0;
    int faultLine_ = 0;
    std::string fault_;
    std::vector<Reference> playerRefs_;
    std::vector<std::pair<Reference, AimKey>> aims_;
    std::vector<std::pair<Reference, WalkKey>> walks_;
    std::vector<std::pair<std::string, int>> mapRefs_;
    std::vector<int> panelLines_;
};

}  // namespace sim
