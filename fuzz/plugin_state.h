// The linked plug-in's global state as a freshly loaded library has it.
// A server that dlopens the plug-in gets new globals with every load; the
// fuzz target links the plug-in in (so that it can read the plug-in's
// tables), and its globals would otherwise carry one input's state into the
// next. Taken once before any server runs, put back before every input and
// before every reload within one.
#pragma once

namespace fuzz {

void TakeLoadTimeState();
// Releases what the previous load still owns (a mod handler left behind by
// a server that quit without detaching) and restores the snapshot
// (each folder of src/ lists what it holds; plugin/plugin_state.h).
void RestoreLoadTimeState();

}  // namespace fuzz
