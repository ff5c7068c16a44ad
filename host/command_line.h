// The engine's tokenised command line: what pfnCmd_Argv, pfnCmd_Argc and
// pfnCmd_Args answer while a client or server command runs.
#pragma once

#include <string>
#include <vector>

namespace host {

class CommandLine {
public:
    // The engine keeps at most this many words of a line; later ones are
    // dropped (Cmd_Argc stays at 80).
    static constexpr int kMaxArgs = 80;

    CommandLine() = default;
    // One command as the engine's tokenizer splits it: words end at blanks
    // (every byte up to 32); a double-quoted part is one word without its
    // quotes and may hold blanks, a missing closing quote runs to the end;
    // each of { } ( ) ' , : outside quotes is a word of its own, so
    // STEAM_0:1:5 arrives as five words; "//" outside quotes starts a
    // comment. Args() is the text from the second word to the end.
    static CommandLine Parse(const std::string& line);
    // A console text as the command buffer runs it: one command per line,
    // and ';' outside quotes ends a command too.
    static std::vector<std::string> SplitCommands(const std::string& text);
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
