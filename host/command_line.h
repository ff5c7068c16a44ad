// The engine's tokenised command line: what pfnCmd_Argv, pfnCmd_Argc and
// pfnCmd_Args answer while a client or server command runs.
#pragma once

#include <string>
#include <vector>

namespace host {

class CommandLine {
public:
    CommandLine() = default;
    // Splits at blanks; a double-quoted part is one token without its quotes.
    static CommandLine Parse(const std::string& line);
    // The words as given; Args() is the rest after the first word, each
    // word quoted when it holds a blank (as a chat line arrives).
    static CommandLine FromWords(const std::vector<std::string>& words);
    // Words and argument text as given.
    static CommandLine FromParts(const std::vector<std::string>& words, const std::string& args);

    int Argc() const { return static_cast<int>(words_.size()); }
    // "" past the end, as the engine.
    const char* Argv(int index) const;
    const char* Args() const { return args_.c_str(); }
    const std::vector<std::string>& words() const { return words_; }

private:
    std::vector<std::string> words_;
    std::string args_;
};

}  // namespace host
