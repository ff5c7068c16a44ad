/*
 * Keeps a list of cvars, each pairing a cvar_t record with the storage its text lives in. Link and
 * RegisterCopy differ only in who owns the record; both refuse a taken name and finish in Add.
 * Later changes go through Set to Assign, which keeps the record's string and number in step.
 */
#include "cvar_registry.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace host {

CvarRegistry::Entry* CvarRegistry::FindEntry(const char* name) const {
    if (!name)
        return nullptr;
    for (const auto& e : entries_)
        if (strcasecmp(e->name.c_str(), name) == 0)
            return e.get();
    return nullptr;
}

cvar_t* CvarRegistry::Find(const char* name) const {
    Entry* e = FindEntry(name);
    return e ? e->record : nullptr;
}

void CvarRegistry::Assign(Entry* entry, const char* value) {
    entry->value = value ? value : "";
    // The record borrows the entry's text, so the pointer has to be taken again after each
    // assignment, which may move the buffer. Text that is not a number gives the value 0.
    entry->record->string = entry->value.c_str();
    entry->record->value = static_cast<float>(std::atof(entry->value.c_str()));
}

cvar_t* CvarRegistry::Add(std::unique_ptr<Entry> entry, const char* value) {
    // The name is copied before the record is pointed at the copy, so the caller's text need not
    // outlive the call. Entries sit behind unique_ptr because a growing vector would otherwise
    // move these strings and leave the record's pointers dangling.
    entry->name = entry->record->name;
    entry->record->name = entry->name.c_str();
    Assign(entry.get(), value);
    // Each record points to the one registered before it, so the chain runs from newest to oldest.
    entry->record->next = entries_.empty() ? nullptr : entries_.back()->record;
    entries_.push_back(std::move(entry));
    return entries_.back()->record;
}

cvar_t* CvarRegistry::Link(cvar_t* record) {
    if (!record || !record->name || FindEntry(record->name))
        return nullptr;
    auto entry = std::make_unique<Entry>();
    entry->record = record;
    std::string initial = record->string ? record->string : "";
    return Add(std::move(entry), initial.c_str());
}

cvar_t* CvarRegistry::RegisterCopy(const cvar_t& record) {
    if (!record.name || FindEntry(record.name))
        return nullptr;
    auto entry = std::make_unique<Entry>();
    entry->owned = std::make_unique<cvar_t>(record);
    entry->record = entry->owned.get();
    std::string initial = record.string ? record.string : "";
    return Add(std::move(entry), initial.c_str());
}

cvar_t* CvarRegistry::Define(const char* name, const char* value, int flags) {
    cvar_t record{name, value, flags, 0.0f, nullptr};
    return RegisterCopy(record);
}

bool CvarRegistry::Set(const char* name, const char* value) {
    Entry* e = FindEntry(name);
    if (!e)
        return false;
    Assign(e, value);
    // Counted here and not in Assign, so the initial value does not count as a set.
    ++e->sets;
    return true;
}

bool CvarRegistry::SetFloat(const char* name, float value) {
    // The engine prints whole numbers without a fraction.
    char text[64];
    // 5.0 becomes "5", while 0.5 becomes "0.500000".
    if (std::fabs(value - static_cast<float>(static_cast<int>(value))) < 0.000001f)
        std::snprintf(text, sizeof(text), "%d", static_cast<int>(value));
    else
        std::snprintf(text, sizeof(text), "%f", value);
    return Set(name, text);
}

float CvarRegistry::GetFloat(const char* name) const {
    Entry* e = FindEntry(name);
    return e ? e->record->value : 0.0f;
}

const char* CvarRegistry::GetString(const char* name) const {
    Entry* e = FindEntry(name);
    return e ? e->record->string : "";
}

std::vector<std::string> CvarRegistry::Names() const {
    std::vector<std::string> names;
    for (const auto& e : entries_)
        names.push_back(e->name);
    return names;
}

int CvarRegistry::SetCount(const char* name) const {
    Entry* e = FindEntry(name);
    return e ? e->sets : 0;
}

}  // namespace host
