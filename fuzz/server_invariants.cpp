#include "server_invariants.h"

#include <cstdio>
#include <cstdlib>

#include "host_consts.h"

namespace fuzz {

namespace {

// Every engine error the plug-in's own calls cause is a fault of the
// plug-in, but one: a message it begins while the game has left one open
// (the fuzzer, as the game, leaves messages unended; a real game ends each
// within the call that began it). Errors of the game's calls are the
// fuzzer's own doing.
bool IsPluginFault(const std::string& error, host::Caller caller) {
    return caller == host::Caller::kPlugin && error.find("New message started") == std::string::npos;
}

}  // namespace

void Invariants::Fail(const std::string& event, const std::string& what) {
    fprintf(stderr, "fuzz_server: invariant broken after %s: %s\n", event.c_str(), what.c_str());
    abort();
}

void Invariants::CheckHeld(const std::string& event, int slot, const char* which, const edict_t* entity,
                           Held& held) {
    if (!entity) {
        held = Held();
        return;
    }
    const std::string who = "slot " + std::to_string(slot) + "'s " + which;
    const int index = server_.IndexOf(entity);
    if (index < 0)
        Fail(event, who + " points outside the engine's entities");
    if (entity->free)
        Fail(event, who + " is a removed entity (index " + std::to_string(index) + ")");
    if (held.entity != entity) {
        held.entity = entity;
        held.serial = entity->serialnumber;
    } else if (held.serial != entity->serialnumber) {
        Fail(event, who + " is an entity that was removed and reused (index " + std::to_string(index) + ")");
    }
}

void Invariants::AfterEvent(const std::string& event) {
    if (int unset = server_.hooks().UnsetCount())
        Fail(event, std::to_string(unset) + " hook call(s) wrote no result code");

    const auto& errors = server_.engine().errors();
    const auto& callers = server_.engine().error_callers();
    for (; errorsSeen_ < errors.size(); ++errorsSeen_)
        if (IsPluginFault(errors[errorsSeen_], callers[errorsSeen_]))
            Fail(event, "engine error in a call of the plug-in: " + errors[errorsSeen_]);

    for (const auto& call : server_.unexpected_calls())
        if (call.caller == host::Caller::kPlugin)
            Fail(event, "the plug-in called " + call.name);
    if (!server_.metamod().errors().empty())
        Fail(event, "Metamod: " + server_.metamod().errors().front());

    // Outside multiplayer every hook stands aside, map start included: the
    // slots keep what they held on the last multiplayer map, whose entities
    // the engine has freed, and nothing reads them until the next
    // multiplayer map start empties the slots (detach must not touch them
    // either; AfterDetach checks that).
    if (server_.globals().deathmatch == 0.0f) {
        for (auto& pair : held_)
            pair[0] = pair[1] = Held();
        return;
    }
    for (int i = 0; i < kSlotCount; ++i) {
        const PlayerSlot& slot = g_Players[i];
        CheckHeld(event, i, "beam", slot.beam.entity, held_[i][0]);
        CheckHeld(event, i, "dot", slot.dot.entity, held_[i][1]);
        if (!slot.active)
            continue;
        if (i == 0)
            Fail(event, "the fallback slot is active");
        if (slot.edict != server_.Entity(i) || slot.edict->free)
            Fail(event, "active slot " + std::to_string(i) + " does not hold its live player");
    }
}

void Invariants::AfterPoll(const std::string& event) {
    for (int i = 0; i < kSlotCount; ++i) {
        const PlayerSlot& slot = g_Players[i];
        if (!slot.active && (slot.beam.entity || slot.dot.entity))
            Fail(event, "inactive slot " + std::to_string(i) + " holds an entity after a poll");
    }
}

void Invariants::CheckPacked(const std::string& event, int gameResult, int result) {
    if (gameResult == 0 && result != 0)
        Fail(event, "an entity the game hid was sent");
}

void Invariants::CheckLastFramePacking(const std::string& event) {
    for (int viewer = 1; viewer <= server_.engine().maxClients(); ++viewer)
        for (const host::PackedEntity& p : server_.PackedFor(viewer)) {
            if (p.gameResult == 0 && p.result != 0)
                Fail(event, "entity " + std::to_string(p.number) + " hidden by the game was sent to viewer " +
                                std::to_string(viewer));
            // Every player thinks before the packing, and a player an admin
            // turned off lets go of his laser at his think. Outside
            // multiplayer the slots still hold the last multiplayer map's
            // entities, whose edicts others may have taken.
            if (p.result != 0 && server_.globals().deathmatch != 0.0f)
                for (int i = 1; i < kSlotCount; ++i) {
                    const PlayerSlot& slot = g_Players[i];
                    const bool his = (slot.beam.entity == p.edict && slot.beam.entitySerial == p.serial) ||
                                     (slot.dot.entity == p.edict && slot.dot.entitySerial == p.serial);
                    if (his && slot.active && !slot.laserAllowed)
                        Fail(event, "entity " + std::to_string(p.number) + " of slot " + std::to_string(i) +
                                        ", whose laser is off, was sent to viewer " + std::to_string(viewer));
                }
            // The client gets a beam's scale as one byte; more would wrap.
            if (p.result != 0 && (p.state.entityType & host::kEntityBeam) && p.state.scale > 255.0f)
                Fail(event, "beam " + std::to_string(p.number) + " was sent with a scale past 255");
        }
}

void Invariants::BeforeDetach() {
    host::EdictTable& edicts = server_.engine().edicts();
    markedBefore_.assign(host::kMaxEdicts, false);
    ownedBefore_.assign(host::kMaxEdicts, false);
    for (int i = 0; i < edicts.count(); ++i)
        markedBefore_[i] = edicts.InUse(i) && (edicts.At(i)->v.flags & FL_KILLME) != 0;
    // Only what the invariants vouched for as the plug-in's own live
    // entity (never while the plug-in stands aside).
    for (const auto& pair : held_)
        for (const Held& h : pair)
            if (h.entity)
                ownedBefore_[server_.IndexOf(h.entity)] = true;
}

void Invariants::AfterDetach(const std::string& event) {
    for (int i = 0; i < kSlotCount; ++i)
        if (g_Players[i].beam.entity || g_Players[i].dot.entity)
            Fail(event, "slot " + std::to_string(i) + " still holds an entity after detach");
    host::EdictTable& edicts = server_.engine().edicts();
    for (int i = 0; i < edicts.count() && i < static_cast<int>(markedBefore_.size()); ++i)
        if (edicts.InUse(i) && (edicts.At(i)->v.flags & FL_KILLME) && !markedBefore_[i] && !ownedBefore_[i])
            Fail(event, "detach marked entity " + std::to_string(i) + ", which is not the plug-in's, for removal");
}

}  // namespace fuzz
