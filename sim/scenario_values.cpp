// The value forms of scenario lines: numbers, times, player numbers,
// x,y,z triples, key=value words and render modes, each with the message a
// bad one gets.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "scenario_reader.h"

namespace sim {

// The keyword in words_[0] is not counted, so a line of three words has n = 2. The line must have
// at least one word, or the subtraction wraps.
bool ScenarioReader::Count(size_t least, size_t most, const std::string& shape) {
    size_t n = words_.size() - 1;
    if (n < least || n > most)
        return Fail(line_, "expected '" + words_[0] + " " + shape + "'");
    return true;
}

// errno is cleared first because strtod sets it but never resets it. The whole word must be used
// up, so "12abc" fails; an empty word needs its own test, since its end is already the terminator.
// "inf" and "nan" parse but are refused. On failure the output is untouched.
bool ScenarioReader::Number(const std::string& word, const std::string& what, double* out) {
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(word.c_str(), &end);
    if (word.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(value))
        return Fail(line_, "expected a number for " + what + ", got '" + word + "'");
    *out = value;
    return true;
}

// The range is tested on the double, before narrowing; 1000000 itself passes.
bool ScenarioReader::Float(const std::string& word, const std::string& what, float* out) {
    double value = 0.0;
    if (!Number(word, what, &value))
        return false;
    if (std::fabs(value) > 1.0e6)
        return Fail(line_, "expected a number from -1000000 to 1000000 for " + what + ", got '" + word + "'");
    *out = static_cast<float>(value);
    return true;
}

// Base 10 is fixed, so "010" is 10, and "1.5" fails because parsing stops at the point.
bool ScenarioReader::Whole(const std::string& word, const std::string& what, int* out) {
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(word.c_str(), &end, 10);
    if (word.empty() || *end != '\0' || errno == ERANGE || value < -1000000 || value > 1000000)
        return Fail(line_, "expected a whole number for " + what + ", got '" + word + "'");
    *out = static_cast<int>(value);
    return true;
}

bool ScenarioReader::Time(const std::string& word, double* out) {
    double value = 0.0;
    if (!Number(word, "the time", &value))
        return false;
    if (value < 0.0)
        return Fail(line_, "expected a time of 0 seconds or more, got '" + word + "'");
    *out = value;
    return true;
}

// 0 is refused as well; the run uses it for the server's own panel.
bool ScenarioReader::PlayerNumber(const std::string& word, int* out) {
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(word.c_str(), &end, 10);
    if (word.empty() || *end != '\0' || errno == ERANGE || value < 1 || value > kMaxPlayers)
        return Fail(line_, "expected a player number from 1 to 32, got '" + word + "'");
    *out = static_cast<int>(value);
    return true;
}

// "x,y,z"

bool ScenarioReader::Triple(const std::string& word, const std::string& what, Vector* out) {
    // An empty middle part is kept, so "1,,3" has three parts and is then refused by Float.
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(word);
    while (std::getline(in, part, ','))
        parts.push_back(part);
    if (parts.size() != 3)
        return Fail(line_, "expected x,y,z for " + what + ", got '" + word + "'");
    // Stops at the first bad part, so after a failure the output may already hold the earlier
    // ones.
    return Float(parts[0], what + " x", &out->x) && Float(parts[1], what + " y", &out->y) &&
           Float(parts[2], what + " z", &out->z);
}

// Reads words_ without a bounds check: the caller must first make sure the line has first + count
// words, and that out has room for count floats.
bool ScenarioReader::Numbers(size_t first, size_t count, const std::string& what, float* out) {
    for (size_t i = 0; i < count; ++i)
        if (!Float(words_[first + i], what, &out[i]))
            return false;
    return true;
}

// Splits at the first '=', so "a=b=c" gives key "a" and value "b=c". An empty value is accepted,
// an empty key is not.
bool ScenarioReader::SplitKeyValue(const std::string& word, KeyValue* out) {
    size_t eq = word.find('=');
    if (eq == std::string::npos || eq == 0)
        return Fail(line_, "expected key=value, got '" + word + "'");
    out->key = word.substr(0, eq);
    out->value = word.substr(eq + 1);
    return true;
}

bool ScenarioReader::RenderMode(const std::string& word, int* out) {
    int mode = ParseRenderMode(word);
    if (mode < 0)
        return Fail(line_, "expected a render mode (normal, color, texture, glow, alpha, additive or 0 to 5), got '" +
                               word + "'");
    *out = mode;
    return true;
}

// Takes two opposite corners in any order: 10,0,0 and -5,20,64 give mins -5,0,0 and maxs 10,20,64.
// The other fields keep their defaults for the caller to fill.
Shape ScenarioReader::BoxOf(const float* v) {
    Shape s;
    s.mins = Vector(std::min(v[0], v[3]), std::min(v[1], v[4]), std::min(v[2], v[5]));
    s.maxs = Vector(std::max(v[0], v[3]), std::max(v[1], v[4]), std::max(v[2], v[5]));
    return s;
}

}  // namespace sim
