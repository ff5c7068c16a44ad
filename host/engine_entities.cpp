// The engine's entity operations: placement and models, ED_Alloc behind
// pfnCreateNamedEntity, removal at once, and the search by a string field.
#include <cstring>

#include "engine.h"
#include "server.h"

namespace host {

void Engine::SetOrigin(edict_t* e, const float* origin) {
    if (!e || !origin)
        return;
    // The absolute box is recomputed with every move, so it never lags behind the origin. With
    // origin.x 100 and mins.x -16, absmin.x becomes 84; the extra unit that GameLibrary::SetAbsBox
    // adds is not part of it.
    e->v.origin = Vector(origin);
    e->v.absmin = e->v.origin + e->v.mins;
    e->v.absmax = e->v.origin + e->v.maxs;
}

void Engine::SetSize(edict_t* e, const float* mins, const float* maxs) {
    if (!e || !mins || !maxs)
        return;
    Vector lo(mins), hi(maxs);
    // A backwards box is recorded as an error but still stored below, and size then has a negative
    // component.
    if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z)
        RecordError("SetSize: backwards mins/maxs");
    e->v.mins = lo;
    e->v.maxs = hi;
    e->v.size = hi - lo;
    // Setting the same origin again rebuilds absmin and absmax from the new mins and maxs; without
    // it they would still describe the old size.
    SetOrigin(e, e->v.origin);
}

void Engine::SetModel(edict_t* e, const char* model) {
    if (!e || !model)
        return;
    int index = FindPrecached(model, "SV_SetModel");
    // Index 0 means the model was not found in the precache list. The entity then keeps its former
    // model, index and size.
    if (!index) {
        RecordError(std::string("SV_SetModel: no precache: ") + model);
        return;
    }
    // The engine keeps the caller's pointer here too, not a copy.
    e->v.model = strings_.Make(model);
    e->v.modelindex = index;
    // Null bounds give the entity an empty box, so a caller that wants another size must call
    // SetSize after SetModel, as ClientPutInServer does.
    const Box* bounds = BrushModelBounds(index);
    Vector zero;
    if (bounds)
        SetSize(e, bounds->mins, bounds->maxs);
    else
        SetSize(e, zero, zero);
}

edict_t* Engine::AllocEdict() {
    edict_t* e = edicts_.Alloc(globals_.time);
    if (!e)
        RecordError("ED_Alloc: no free edicts");
    return e;
}

edict_t* Engine::CreateNamedEntity(string_t className) {
    if (!className) {
        RecordError("Spawned a NULL entity!");
        return nullptr;
    }
    edict_t* e = AllocEdict();
    if (!e)
        return nullptr;
    // The class name is stored before the game is asked, so InitEntity already sees it in the
    // entity.
    e->v.classname = className;
    const char* name = ReadString(className, "CreateNamedEntity: class name");
    if (!server_.game().InitEntity(e, name)) {
        // When the game refuses the class, the edict goes back at once, so a failed call holds no
        // slot.
        edicts_.Free(e, globals_.time);
        logs_.AddConsole(std::string("Can't create entity: ") + name + "\n");
        return nullptr;
    }
    // The mark is the serial number plus one, so that 0 can mean "not made by a plug-in" even for
    // an edict with serial 0. MadeByPlugin compares it with the current serial, so a mark stops
    // matching once the edict's serial changes.
    pluginMade_[edicts_.IndexOf(e)] = caller_ == Caller::kPlugin ? e->serialnumber + 1 : 0;
    return e;
}

bool Engine::MadeByPlugin(const edict_t* e) const {
    const int index = edicts_.IndexOf(e);
    // The index test comes first: it keeps -1, for a pointer outside the array, from being used as
    // a subscript, and it rules out the world.
    return index > 0 && pluginMade_[index] == e->serialnumber + 1;
}

void Engine::RemoveEntity(edict_t* e) {
    if (!e || edicts_.IndexOf(e) < 0) {
        RecordError("ED_Free: bad entity");
        return;
    }
    edicts_.Free(e, globals_.time);
}

namespace {

// The string fields pfnFindEntityByString knows, by name; null for another.
string_t entvars_t::*StringField(const char* field) {
    struct Field {
        const char* name;
        string_t entvars_t::*member;
    } static const kFields[] = {
        {"classname", &entvars_t::classname}, {"model", &entvars_t::model},
        {"viewmodel", &entvars_t::viewmodel}, {"weaponmodel", &entvars_t::weaponmodel},
        {"netname", &entvars_t::netname},     {"target", &entvars_t::target},
        {"targetname", &entvars_t::targetname}, {"message", &entvars_t::message},
        {"noise", &entvars_t::noise},         {"noise1", &entvars_t::noise1},
        {"noise2", &entvars_t::noise2},       {"noise3", &entvars_t::noise3},
        {"globalname", &entvars_t::globalname},
    };
    for (const Field& f : kFields)
        if (field && std::strcmp(f.name, field) == 0)
            return f.member;
    return nullptr;
}

}  // namespace

// Returns the next match after start, the world when the search runs out, and null only for a null
// value or an unknown field. A loop over the results must stop at the world, or it would begin
// again from the first entity.
edict_t* Engine::FindEntityByString(edict_t* start, const char* field, const char* value) {
    edict_t* world = edicts_.At(0);
    string_t entvars_t::*const member = StringField(field);
    if (!value || !member)
        return nullptr;
    // The search begins one past start: from entity 5 it looks at 6 first. A null or foreign start
    // counts as 0, so the world itself is never tested.
    int index = start ? edicts_.IndexOf(start) : 0;
    if (index < 0)
        index = 0;
    for (++index; index < edicts_.count(); ++index) {
        edict_t* e = edicts_.At(index);
        if (e->free)
            continue;
        const string_t s = e->v.*member;
        if (!s)
            continue;
        const char* text = ReadString(
            s, [&] { return std::string("FindEntityByString: ") + field + " of entity " + std::to_string(index); });
        if (std::strcmp(text, value) == 0)
            return e;
    }
    return world;
}

}  // namespace host
