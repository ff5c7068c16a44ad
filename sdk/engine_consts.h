// Engine constants the plug-in and the simulated server use, with the
// engine's own names and values.
#pragma once

// entvars_t::flags
constexpr int FL_FLY = (1 << 0);
constexpr int FL_SWIM = (1 << 1);
constexpr int FL_CONVEYOR = (1 << 2);
constexpr int FL_CLIENT = (1 << 3);
constexpr int FL_INWATER = (1 << 4);
constexpr int FL_MONSTER = (1 << 5);
constexpr int FL_GODMODE = (1 << 6);
constexpr int FL_NOTARGET = (1 << 7);
constexpr int FL_SKIPLOCALHOST = (1 << 8);
constexpr int FL_ONGROUND = (1 << 9);
constexpr int FL_PARTIALGROUND = (1 << 10);
constexpr int FL_WATERJUMP = (1 << 11);
constexpr int FL_FROZEN = (1 << 12);
constexpr int FL_FAKECLIENT = (1 << 13);
constexpr int FL_DUCKING = (1 << 14);
constexpr int FL_FLOAT = (1 << 15);
constexpr int FL_GRAPHED = (1 << 16);
constexpr int FL_IMMUNE_WATER = (1 << 17);
constexpr int FL_IMMUNE_SLIME = (1 << 18);
constexpr int FL_IMMUNE_LAVA = (1 << 19);
constexpr int FL_PROXY = (1 << 20);
constexpr int FL_ALWAYSTHINK = (1 << 21);
constexpr int FL_BASEVELOCITY = (1 << 22);
constexpr int FL_MONSTERCLIP = (1 << 23);
constexpr int FL_ONTRAIN = (1 << 24);
constexpr int FL_WORLDBRUSH = (1 << 25);
constexpr int FL_SPECTATOR = (1 << 26);
// Bits 27 and 28 have no name here. The positions are the engine's, so the gap must not be closed
// by renumbering.
constexpr int FL_CUSTOMENTITY = (1 << 29);
constexpr int FL_KILLME = (1 << 30);
// This is the sign bit of an int, so flags holding it are negative: test with & and compare
// against 0 by !=, not by >.
constexpr int FL_DORMANT = (1 << 31);

// entvars_t::deadflag
constexpr int DEAD_NO = 0;
constexpr int DEAD_DYING = 1;
constexpr int DEAD_DEAD = 2;

// entvars_t::movetype, solid
constexpr int MOVETYPE_NONE = 0;
constexpr int SOLID_NOT = 0;
// The values between 0 and 4 are the engine's other solid types, so the two names here are not
// neighbours.
constexpr int SOLID_BSP = 4;

// Render modes and effects.
enum {
    // The rest count up from here, to 5 for kRenderTransAdd; a name inserted in between would
    // shift the later ones away from the engine's values.
    kRenderNormal = 0,
    kRenderTransColor,
    kRenderTransTexture,
    kRenderGlow,
    kRenderTransAlpha,
    kRenderTransAdd
};
constexpr int kRenderFxNoDissipation = 14;

// Trace flags: the low byte is ignore_monsters, 0x100 ignores glass.
constexpr int ignore_monsters = 1;
constexpr int dont_ignore_monsters = 0;
// Lies outside the low byte so that it can be combined: ignore_monsters | ignore_glass is 0x101.
constexpr int ignore_glass = 0x100;

// Point contents.
constexpr int CONTENTS_EMPTY = -1;
// Contents codes are negative because the engine's hull trees use numbers from 0 up for child
// nodes.
constexpr int CONTENTS_SOLID = -2;

// Message destinations.
constexpr int MSG_BROADCAST = 0;
constexpr int MSG_ONE = 1;
constexpr int MSG_ALL = 2;
constexpr int MSG_INIT = 3;
constexpr int MSG_PVS = 4;
constexpr int MSG_PAS = 5;
constexpr int MSG_PVS_R = 6;
constexpr int MSG_PAS_R = 7;
// Addresses one client as MSG_ONE does, but the message is lost if its packet is.
constexpr int MSG_ONE_UNRELIABLE = 8;
constexpr int MSG_SPEC = 9;

// TextMsg destinations.
constexpr int HUD_PRINTNOTIFY = 1;
constexpr int HUD_PRINTCONSOLE = 2;
constexpr int HUD_PRINTTALK = 3;
constexpr int HUD_PRINTCENTER = 4;

// cvar_t::flags
constexpr int FCVAR_ARCHIVE = (1 << 0);
constexpr int FCVAR_USERINFO = (1 << 1);
constexpr int FCVAR_SERVER = (1 << 2);
constexpr int FCVAR_EXTDLL = (1 << 3);
constexpr int FCVAR_CLIENTDLL = (1 << 4);
constexpr int FCVAR_PROTECTED = (1 << 5);
constexpr int FCVAR_SPONLY = (1 << 6);
constexpr int FCVAR_PRINTABLEONLY = (1 << 7);
constexpr int FCVAR_UNLOGGED = (1 << 8);

// entity_state_t::eflags
constexpr int EFLAG_SLERP = 1;

// Beam entity types, kept in the low bits of rendermode.
constexpr int BEAM_POINTS = 0;
// The types fit in two bits. The other bits of rendermode can be in use as well, so mask them off
// before comparing.
constexpr int BEAM_ENTPOINT = 1;
constexpr int BEAM_ENTS = 2;
constexpr int BEAM_HOSE = 3;

// Entity 0 is the world and players start at 1, so an array indexed by a player's entity number
// needs kMaxClients + 1 elements.
constexpr int kMaxClients = 32;
