// What players hand the server that the lasers care about: values of the
// "model" info key (the models by which Counter-Strike and Opposing Force
// capture-the-flag tell sides, the Natural Selection commander, and values
// that tell no side or trip a careless reader: empty, one character, upper
// case) and chat lines (the two commands in their accepted spellings, near
// misses, format directives). Shared by the server fuzz target and the
// host-based unit tests; the fuzz target picks by position, so new values
// go at the end.
#pragma once

namespace testdata {

inline constexpr const char* kPlayerModels[] = {
    "gign",      "terror", "leet", "arctic",   "guerilla", "urban",  "gsg9", "sas",
    "commander", "",       "g",    "ctf_blue", "opfor",    "Arctic", "x",    "gu",
};

inline constexpr const char* kChatLines[] = {
    "hidebeam", "showbeam", "HIDEBEAM please", "ShowBeam",     "hidebeams",
    "",         "hide",     "%s%n%d",          "\"hidebeam\"", "showbeam\nhidebeam",
};

}  // namespace testdata
