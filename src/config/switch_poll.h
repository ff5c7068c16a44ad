// The switch poll: the cvars read into the snapshot g_Settings. Run from
// StartFrame, which also decides when and removes what the switches no
// longer allow.
#pragma once

// Switches off another laser plug-in's cvars found by the last look-up and
// refreshes g_Settings from ours.
void PollSwitches();

// Looks up the other laser plug-in's three cvars: at attach and at every map
// start, never at a poll (Xash3D servers in developer mode print a warning
// for every look-up of a cvar that does not exist). A plug-in loaded later
// is caught at the next map start.
void FindForeignLaserCvars();

constexpr int kForeignLaserCvarCount = 3;
// Which of them the last look-up found.
extern bool g_ForeignLaserCvarFound[kForeignLaserCvarCount];
