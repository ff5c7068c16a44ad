// Linked into the static copy of emberline-sim only (see sim/CMakeLists.txt):
// a static program that dlopens a library would load the server's glibc
// beside its own, so this copy opens no library at all and runs the plug-in
// built into it. dlopen here refuses, and an explicit --plugin gets a clear
// error instead of a half-working load.

extern "C" void* __wrap_dlopen(const char* /*file*/, int /*mode*/) {
    return nullptr;
}

extern "C" char* __wrap_dlerror() {
    static char why[] = "this static copy of emberline-sim opens no library; it runs the plug-in built into it";
    return why;
}
