// Save and restore of a folder's globals, written once per folder: a folder's
// state type derives from SavedGlobals<itself> and lists every pair of a
// saved field and its global in one Each(self, copy); Save and Restore are
// that list walked in the two directions.
//
// Programs that link the plug-in's objects in (the unit tests, the fuzz
// targets) run it many times in one process, where a server that loads the
// library gets fresh globals each time; they save the globals once and put
// them back before every run.
#pragma once

#include <cstddef>

namespace saved_globals {

template <typename T>
void CopyValue(T& to, const T& from) {
    to = from;
}
// Element by element, so that a table of tables is copied too.
template <typename T, size_t N>
void CopyValue(T (&to)[N], const T (&from)[N]) {
    for (size_t i = 0; i < N; ++i)
        CopyValue(to[i], from[i]);
}

struct SaveFrom {
    template <typename T>
    void operator()(T& saved, const T& live) const { CopyValue(saved, live); }
};
struct RestoreTo {
    template <typename T>
    void operator()(const T& saved, T& live) const { CopyValue(live, saved); }
};

}  // namespace saved_globals

template <typename State>
struct SavedGlobals {
    static State Save() {
        State s;
        State::Each(s, saved_globals::SaveFrom());
        return s;
    }
    void Restore() const { State::Each(static_cast<const State&>(*this), saved_globals::RestoreTo()); }
};
