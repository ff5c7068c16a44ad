// The switch poll: the cvars read into the snapshot g_Settings. Run from
// StartFrame, which also decides when and removes what the switches no
// longer allow.
#pragma once

// Switches off another laser plug-in's cvars where they exist and refreshes
// g_Settings from ours.
void PollSwitches();
