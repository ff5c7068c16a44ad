// A small stand-in for the engine and Metamod, with only the calls the
// settings, profile and mod tests reach: console and log lines are
// collected, the game directory and the players' "model" values are
// whatever a test sets. StubEngineMods saves the platform pointers and the
// engine table on construction and puts them back on destruction, so tests
// of other subsystems in the same program are not disturbed.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace stub_mods {

struct InfoEntry {
    bool hasBuffer = true;
    bool hasModel = true;
    std::string model;
    char buffer[4] = "ib";  // only its address matters
};

struct State {
    std::string gameDir;
    std::vector<std::string> alertLines;    // pfnAlertMessage at at_console
    std::vector<std::string> consoleLines;  // Metamod's pfnLogConsole
    std::map<const edict_t*, InfoEntry> info;
    const edict_t* world = nullptr;
    int gameDirCalls = 0;
};

inline State* g_state = nullptr;

inline std::string Format(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
    if (length > 0)
        vsnprintf(&text[0], text.size() + 1, format, args);
    return text;
}

inline void AlertMessage(ALERT_TYPE type, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = Format(format, args);
    va_end(args);
    if (type == at_console)
        g_state->alertLines.push_back(text);
}

inline void LogConsole(plid_t, const char* format, ...) {
    va_list args;
    va_start(args, format);
    g_state->consoleLines.push_back(Format(format, args));
    va_end(args);
}

inline void GetGameDir(char* buffer) {
    ++g_state->gameDirCalls;
    // Like the engine: the whole text, whatever its length.
    memcpy(buffer, g_state->gameDir.c_str(), g_state->gameDir.size() + 1);
}

inline int EntOffsetOfPEntity(const edict_t* entity) {
    return entity == g_state->world ? 0 : 1 + static_cast<int>(reinterpret_cast<uintptr_t>(entity) % 1000);
}

inline char* GetInfoKeyBuffer(edict_t* entity) {
    auto it = g_state->info.find(entity);
    if (it == g_state->info.end() || !it->second.hasBuffer)
        return nullptr;
    return it->second.buffer;
}

inline char* InfoKeyValue(char* buffer, const char* key) {
    if (std::string(key) != "model")
        return nullptr;
    for (auto& entry : g_state->info)
        if (entry.second.buffer == buffer)
            return entry.second.hasModel ? &entry.second.model[0] : nullptr;
    return nullptr;
}

class StubEngineMods {
public:
    StubEngineMods() {
        savedEngine_ = g_engfuncs;
        savedGlobals_ = gpGlobals;
        savedUtil_ = gpMetaUtilFuncs;
        savedMeta_ = gpMetaGlobals;
        savedState_ = g_state;

        globals_ = globalvars_t();
        globals_.deathmatch = 1.0f;
        meta_ = meta_globals_t();
        util_ = mutil_funcs_t();
        util_.pfnLogConsole = LogConsole;

        g_engfuncs.pfnAlertMessage = AlertMessage;
        g_engfuncs.pfnGetGameDir = GetGameDir;
        g_engfuncs.pfnEntOffsetOfPEntity = EntOffsetOfPEntity;
        g_engfuncs.pfnGetInfoKeyBuffer = GetInfoKeyBuffer;
        g_engfuncs.pfnInfoKeyValue = InfoKeyValue;
        gpGlobals = &globals_;
        gpMetaUtilFuncs = &util_;
        gpMetaGlobals = &meta_;
        g_state = &state_;
    }
    ~StubEngineMods() {
        g_engfuncs = savedEngine_;
        gpGlobals = savedGlobals_;
        gpMetaUtilFuncs = savedUtil_;
        gpMetaGlobals = savedMeta_;
        g_state = savedState_;
    }
    StubEngineMods(const StubEngineMods&) = delete;
    StubEngineMods& operator=(const StubEngineMods&) = delete;

    State& state() { return state_; }
    globalvars_t& globals() { return globals_; }
    meta_globals_t& meta() { return meta_; }

private:
    State state_;
    globalvars_t globals_;
    meta_globals_t meta_;
    mutil_funcs_t util_;

    enginefuncs_t savedEngine_;
    globalvars_t* savedGlobals_;
    mutil_funcs_t* savedUtil_;
    meta_globals_t* savedMeta_;
    State* savedState_;
};

}  // namespace stub_mods
