// The server commands that show and steer each player's laser, for the
// console, rcon and admin plug-ins (server_cmd). They work whenever the
// server runs, multiplayer or not; every line goes to Metamod's console
// channel, one line per call, without a line end of our own (Metamod adds
// it).
#pragma once

// "emberline_status": one line per player the plug-in serves, in slot
// order, then a summary line and "--EOL--" (status_command.cpp).
void StatusCommand();

// "emberline_player WHO WHAT": WHO is #userid, an exact name (case ignored)
// or @all; WHAT is "laser on|off" or "view show|hide" (player_command.cpp).
void PlayerCommand();

// At attach, after config's commands.
void RegisterLaserCommands();
