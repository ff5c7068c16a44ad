// Comparison of Metamod's interface version with ours.
#pragma once

struct InterfaceVersion {
    int major;
    int minor;
};

// Reads "major:minor" the way "%d:%d" would: leading blanks, an optional
// sign, digits; a number that does not parse stays 0. Never reads past the
// terminator; out-of-range numbers saturate.
InterfaceVersion ParseInterfaceVersion(const char* text);
