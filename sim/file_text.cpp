#include "file_text.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace sim {

bool ReadFileText(const std::string& path, std::string* text) {
    // A folder opens as a stream on Linux and then yields nothing, which
    // would read as an empty file.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream out;
    out << in.rdbuf();
    *text = out.str();
    return static_cast<bool>(in) || in.eof();
}

}  // namespace sim
