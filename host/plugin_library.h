// How the simulated server gets hold of a plug-in: by loading its library by
// path, or from entry points a test program linked in directly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "sdk/sdk.h"

namespace host {

// The eight names a Metamod plug-in exports. Metamod itself only looks up
// GiveFnptrsToDll, Meta_Query, Meta_Attach and Meta_Detach by name; the
// table getters it calls are the ones the plug-in names in META_FUNCTIONS.
// The other four are kept so tests can check they are exported.
struct PluginExports {
    GIVE_ENGINE_FUNCTIONS_FN GiveFnptrsToDll = nullptr;
    META_QUERY_FN Meta_Query = nullptr;
    META_ATTACH_FN Meta_Attach = nullptr;
    META_DETACH_FN Meta_Detach = nullptr;
    GETENTITYAPI2_FN GetEntityAPI2 = nullptr;
    GETENTITYAPI2_FN GetEntityAPI2_Post = nullptr;
    GET_ENGINE_FUNCTIONS_FN GetEngineFunctions = nullptr;
    GET_ENGINE_FUNCTIONS_FN GetEngineFunctions_Post = nullptr;
};

// Path of the library the build made (set by host/CMakeLists.txt).
const char* BuiltPluginPath();

// A loaded plug-in library; unloaded when destroyed.
class PluginLibrary {
public:
    // Loads the library and looks up the eight names (missing ones stay
    // null). Returns null and describes the failure in *error.
    static std::unique_ptr<PluginLibrary> Open(const std::string& path, std::string* error);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    const PluginExports& exports() const { return exports_; }
    const std::string& path() const { return path_; }

    // True when the address lies in this library's image (code or data):
    // a string_t made from one of its constants does, and dangles once the
    // library is unloaded.
    bool Contains(const void* address) const;
    // The address ranges of the loaded image, kept so that the server can
    // still recognise pointers into it after the library is gone (empty
    // where the platform does not tell).
    using Range = std::pair<uintptr_t, uintptr_t>;
    const std::vector<Range>& ranges() const { return ranges_; }

    // A server process ends with the plug-in still loaded, and the blocks
    // its globals point to are not leaked. A simulated server unloads it at
    // its end (so that the next one loads a fresh copy), which hides those
    // pointers from a leak checker: this keeps a copy of the library's
    // writable data, reachable until the process ends, so that the checker
    // sees what it would see at a real exit. For a plug-in never detached.
    void KeepDataAsAtExit() const;

private:
    PluginLibrary() = default;
    void* handle_ = nullptr;
    std::string path_;
    PluginExports exports_;
    std::vector<Range> ranges_;
};

}  // namespace host
