// A whole file read into memory, bytes as they are.
#pragma once

#include <string>

namespace sim {

// False when the file cannot be opened or read to its end.
bool ReadFileText(const std::string& path, std::string* text);

}  // namespace sim
