// Our declarations of the engine's records, binary-compatible with the
// 32-bit x86 layouts the real engine uses. Names follow the engine's own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vector.h"

// Four bytes wide, unlike bool; swapping in bool would move the members that follow it in the
// records below.
typedef int qboolean;
typedef unsigned char byte;
typedef int string_t;  // offset of a string from globalvars_t::pStringBase
typedef uint32_t CRC32_t;

struct edict_s;
typedef struct edict_s edict_t;

// A list node embedded in the record it links, as edict_s::area is; the list holds addresses of
// nodes, not of edicts.
struct link_t {
    link_t* prev;
    link_t* next;
};

// The engine, the game library and plug-ins all work on the same instance in memory, so the order
// and width of the members are fixed. The size check at the end catches a missing or widened
// member, but not two swapped ones of equal size.
struct entvars_t {
    string_t classname;
    string_t globalname;

    vec3_t origin;
    vec3_t oldorigin;
    vec3_t velocity;
    vec3_t basevelocity;
    vec3_t clbasevelocity;
    vec3_t movedir;

    vec3_t angles;
    vec3_t avelocity;
    vec3_t punchangle;
    // Where the player looks, while angles is how the model is turned.
    vec3_t v_angle;

    vec3_t endpos;
    vec3_t startpos;
    float impacttime;
    float starttime;

    // Nonzero asks the engine to force the entity's angles on the client's view; without it the
    // client's own view angles win.
    int fixangle;
    float idealpitch;
    float pitch_speed;
    float ideal_yaw;
    float yaw_speed;

    int modelindex;
    string_t model;

    int viewmodel;
    int weaponmodel;

    // absmin and absmax are world coordinates; mins and maxs below are relative to origin, and
    // size is maxs - mins.
    vec3_t absmin;
    vec3_t absmax;
    vec3_t mins;
    vec3_t maxs;
    vec3_t size;

    float ltime;
    float nextthink;

    int movetype;
    int solid;

    int skin;
    int body;
    int effects;

    float gravity;
    float friction;

    int light_level;

    int sequence;
    int gaitsequence;
    float frame;
    float animtime;
    float framerate;
    byte controller[4];
    // Together with controller this makes six bytes, so two bytes of padding follow to align
    // scale.
    byte blending[2];

    float scale;

    int rendermode;
    float renderamt;
    vec3_t rendercolor;
    int renderfx;

    float health;
    float frags;
    int weapons;
    float takedamage;

    int deadflag;
    vec3_t view_ofs;

    int button;
    int impulse;

    edict_t* chain;
    edict_t* dmg_inflictor;
    edict_t* enemy;
    edict_t* aiment;
    edict_t* owner;
    edict_t* groundentity;

    int spawnflags;
    int flags;

    int colormap;
    int team;

    float max_health;
    float teleport_time;
    float armortype;
    float armorvalue;
    int waterlevel;
    int watertype;

    string_t target;
    string_t targetname;
    string_t netname;
    string_t message;

    float dmg_take;
    float dmg_save;
    float dmg;
    float dmgtime;

    string_t noise;
    string_t noise1;
    string_t noise2;
    string_t noise3;

    float speed;
    float air_finished;
    float pain_finished;
    float radsuit_finished;

    // Points back to the edict this record is embedded in, for code that holds just the entvars_t.
    edict_t* pContainingEntity;

    int playerclass;
    float maxspeed;

    float fov;
    int weaponanim;

    int pushmsec;

    int bInDuck;
    int flTimeStepSound;
    int flSwimTime;
    int flDuckTime;
    int iStepLeft;
    float flFallVelocity;

    int gamestate;

    int oldbuttons;

    int groupinfo;

    int iuser1, iuser2, iuser3, iuser4;
    float fuser1, fuser2, fuser3, fuser4;
    vec3_t vuser1, vuser2, vuser3, vuser4;
    edict_t *euser1, *euser2, *euser3, *euser4;
};

constexpr int MAX_ENT_LEAFS = 48;

// One slot of the engine's entity array. Slots are reused, so a kept pointer may later mean
// another entity; comparing serialnumber as well as the address reveals that.
struct edict_s {
    qboolean free;
    int serialnumber;
    link_t area;
    int headnode;
    int num_leafs;
    short leafnums[MAX_ENT_LEAFS];
    float freetime;
    // The game library's own object for this entity; its layout is the game's business, not the
    // engine's.
    void* pvPrivateData;
    entvars_t v;
};

// One instance is shared by everything in the server, so the vectors and trace results last only
// until the next call that writes them. Copy what is needed later.
struct globalvars_t {
    float time;
    float frametime;
    float force_retouch;
    string_t mapname;
    string_t startspot;
    float deathmatch;
    float coop;
    float teamplay;
    float serverflags;
    float found_secrets;
    vec3_t v_forward;
    // up comes before right here, while host::AngleVectors takes forward, right, up; match them by
    // name, not by position.
    vec3_t v_up;
    vec3_t v_right;
    float trace_allsolid;
    float trace_startsolid;
    float trace_fraction;
    vec3_t trace_endpos;
    vec3_t trace_plane_normal;
    float trace_plane_dist;
    edict_t* trace_ent;
    float trace_inopen;
    float trace_inwater;
    int trace_hitgroup;
    int trace_flags;
    int msg_entity;
    int cdAudioTrack;
    int maxClients;
    int maxEntities;
    // A string_t of 120 means the text at pStringBase + 120.
    const char* pStringBase;
    void* pSaveData;
    vec3_t vecLandmarkOffset;
};

struct TraceResult {
    int fAllSolid;
    int fStartSolid;
    int fInOpen;
    int fInWater;
    // The share of the path covered, 1.0 when nothing was hit: 0.25 on a trace of 400 units ends
    // 100 units from the start.
    float flFraction;
    vec3_t vecEndPos;
    float flPlaneDist;
    vec3_t vecPlaneNormal;
    edict_t* pHit;
    int iHitgroup;
};

// string and value are two forms of the same setting, so writing one directly leaves the other
// stale. Registering links this very record into the engine's list through next, so it must
// outlive the registration.
struct cvar_t {
    const char* name;
    const char* string;
    int flags;
    float value;
    cvar_t* next;
};

struct KeyValueData {
    char* szClassName;
    char* szKeyName;
    char* szValue;
    // Set by the receiver to tell the engine that the key was used.
    int32_t fHandled;
};

struct color24 {
    byte r, g, b;
};

// The form in which an entity goes to clients. It refers to other entities by number (aiment,
// owner), since a server address means nothing there, and some widths differ from entvars_t:
// renderamt is an int here and a float there.
struct entity_state_t {
    int entityType;
    int number;
    float msg_time;
    int messagenum;
    vec3_t origin;
    vec3_t angles;
    int modelindex;
    int sequence;
    float frame;
    int colormap;
    short skin;
    short solid;
    int effects;
    float scale;
    byte eflags;
    int rendermode;
    int renderamt;
    color24 rendercolor;
    int renderfx;
    int movetype;
    float animtime;
    float framerate;
    int body;
    byte controller[4];
    byte blending[4];
    vec3_t velocity;
    vec3_t mins;
    vec3_t maxs;
    int aiment;
    int owner;
    float friction;
    float gravity;
    int team;
    int playerclass;
    int health;
    qboolean spectator;
    int weaponmodel;
    int gaitsequence;
    vec3_t basevelocity;
    int usehull;
    int oldbuttons;
    int onground;
    int iStepLeft;
    float flFallVelocity;
    float fov;
    int weaponanim;
    vec3_t startpos;
    vec3_t endpos;
    float impacttime;
    float starttime;
    int iuser1, iuser2, iuser3, iuser4;
    float fuser1, fuser2, fuser3, fuser4;
    vec3_t vuser1, vuser2, vuser3, vuser4;
};

// Records the plug-in only passes through; their contents are never read.
struct SAVERESTOREDATA;
// Without a definition these can be handled by pointer only; reading a member or taking the size
// does not compile.
struct TYPEDESCRIPTION;
struct customization_t;
struct playermove_s;
struct clientdata_s;
struct weapon_data_s;
struct usercmd_s;
struct netadr_s;
struct delta_s;
struct sequenceEntry_s;
struct sentenceEntry_s;

enum ALERT_TYPE {
    at_notice,
    at_console,   // same as at_notice, but forces a console print
    at_aiconsole, // developer 2 only
    at_warning,
    at_error,
    at_logged     // server log
};

enum PRINT_TYPE { print_console, print_center, print_chat };

enum FORCE_TYPE { force_exactfile, force_model_samebounds, force_model_specifybounds, force_model_specifybounds_if_avail };

#if !defined(_WIN32) || defined(__i386__)
// The first half of each condition lets 64-bit builds through, where pointers widen the records.
// MSVC does not define __i386__, so it skips this whole block.
static_assert(sizeof(void*) != 4 || sizeof(entvars_t) == 676, "entvars_t layout");
static_assert(sizeof(void*) != 4 || sizeof(edict_t) == 804, "edict_t layout");
// The members before v add up to 128: 24 bytes up to num_leafs, 96 for the 48 leaf numbers, 8 for
// freetime and pvPrivateData.
static_assert(sizeof(void*) != 4 || offsetof(edict_t, v) == 0x80, "edict_t::v offset");
static_assert(sizeof(void*) != 4 || sizeof(TraceResult) == 56, "TraceResult layout");
static_assert(sizeof(void*) != 4 || sizeof(cvar_t) == 20, "cvar_t layout");
static_assert(sizeof(void*) != 4 || sizeof(entity_state_t) == 340, "entity_state_t layout");
static_assert(sizeof(void*) != 4 || sizeof(globalvars_t) == 172, "globalvars_t layout");
// Holds for both word sizes: with 8-byte pointers, fHandled takes 4 bytes and padding fills the
// rest of its slot.
static_assert(sizeof(KeyValueData) == 4 * sizeof(void*), "KeyValueData layout");
#endif
