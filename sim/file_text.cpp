#include "file_text.h"

#include <fstream>
#include <sstream>

namespace sim {

bool ReadFileText(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream out;
    out << in.rdbuf();
    *text = out.str();
    return static_cast<bool>(in) || in.eof();
}

}  // namespace sim
