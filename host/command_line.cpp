/*
 * Builds the two views of a command that callers read: its numbered words, and the argument text
 * after the first word. Each builder fills both in a new object, and the pointers from Argv and
 * Args stay valid only while that object lives unchanged.
 */
#include "command_line.h"

namespace host {

CommandLine CommandLine::Parse(const std::string& line) {
    CommandLine result;
    size_t i = 0;
    bool first = true;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        // Taken once, at the second word, from the raw line: say "a b" c gives the words say, a b
        // and c, but the text "a b" c with its quotes.
        if (!first && result.args_.empty())
            result.args_ = line.substr(i);
        std::string word;
        if (line[i] == '"') {
            ++i;
            // An unclosed quote takes the rest of the line as one word.
            while (i < line.size() && line[i] != '"')
                word += line[i++];
            if (i < line.size())
                ++i;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                word += line[i++];
        }
        result.words_.push_back(word);
        first = false;
    }
    return result;
}

CommandLine CommandLine::FromWords(const std::vector<std::string>& words) {
    CommandLine result;
    result.words_ = words;
    for (size_t i = 1; i < words.size(); ++i) {
        if (i > 1)
            result.args_ += ' ';
        // An empty word is quoted too, or it would leave no trace in the text but a blank.
        bool quote = words[i].find_first_of(" \t") != std::string::npos || words[i].empty();
        if (quote)
            result.args_ += '"' + words[i] + '"';
        else
            result.args_ += words[i];
    }
    return result;
}

CommandLine CommandLine::FromParts(const std::vector<std::string>& words, const std::string& args) {
    CommandLine result;
    result.words_ = words;
    result.args_ = args;
    return result;
}

const char* CommandLine::Argv(int index) const {
    if (index < 0 || index >= Argc())
        return "";
    return words_[static_cast<size_t>(index)].c_str();
}

}  // namespace host
