#include "command_line.h"

#include <cstring>

namespace host {

namespace {

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// Characters the tokenizer always hands over as words of their own.
bool IsSingle(char c) {
    return c != '\0' && std::strchr("{}()',:", c) != nullptr;
}

}  // namespace

CommandLine CommandLine::Parse(const std::string& line) {
    CommandLine result;
    size_t i = 0;
    const size_t n = line.size();
    for (;;) {
        while (i < n && IsBlank(line[i]))
            ++i;
        if (i >= n)
            break;
        if (line[i] == '/' && i + 1 < n && line[i + 1] == '/')
            break;
        if (result.words_.size() == 1)
            result.args_ = line.substr(i);
        std::string word;
        if (line[i] == '"') {
            ++i;
            while (i < n && line[i] != '"')
                word += line[i++];
            if (i < n)
                ++i;
        } else if (IsSingle(line[i])) {
            word = line[i++];
        } else {
            while (i < n && !IsBlank(line[i]) && !IsSingle(line[i]))
                word += line[i++];
        }
        if (result.Argc() < kMaxArgs)
            result.words_.push_back(word);
    }
    return result;
}

std::vector<std::string> CommandLine::SplitCommands(const std::string& text) {
    std::vector<std::string> commands;
    std::string current;
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        if (c == '\n' || (c == ';' && !quoted)) {
            commands.push_back(current);
            current.clear();
            quoted = false;
            continue;
        }
        current += c;
    }
    if (!current.empty())
        commands.push_back(current);
    return commands;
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
