// The engine's cvars. Records registered by the game are linked as they are;
// records registered by a plug-in go through Metamod, which registers its own
// copy: the engine then updates that copy and the plug-in's record keeps its
// initial contents, so values must be read through the cvar functions.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sdk/sdk.h"

namespace host {

class CvarRegistry {
public:
    // Links the caller's record (the engine's own registration). Returns it,
    // or null when the name is taken or missing.
    cvar_t* Link(cvar_t* record);
    // Registers a copy of the record (Metamod's registration for plug-ins).
    cvar_t* RegisterCopy(const cvar_t& record);
    // A cvar the test defines, as if the engine or another plug-in had it.
    cvar_t* Define(const char* name, const char* value, int flags = 0);

    // Case-insensitive, as the engine's look-up.
    cvar_t* Find(const char* name) const;
    bool Set(const char* name, const char* value);
    bool SetFloat(const char* name, float value);
    float GetFloat(const char* name) const;
    const char* GetString(const char* name) const;  // "" when unknown

    // Names in registration order.
    std::vector<std::string> Names() const;
    // How many times the value was set since registration.
    int SetCount(const char* name) const;

private:
    struct Entry {
        cvar_t* record = nullptr;
        std::unique_ptr<cvar_t> owned;
        std::string name;
        std::string value;
        int sets = 0;
    };
    Entry* FindEntry(const char* name) const;
    cvar_t* Add(std::unique_ptr<Entry> entry, const char* value);
    static void Assign(Entry* entry, const char* value);

    std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace host
