// The chat toggle: "hidebeam" and "showbeam" typed in chat switch the lasers
// a player sees off and on, with a private reply through TextMsg.
#pragma once

#include <cstdint>

// TextMsg's user-message id; 0 until Metamod has given one. Asked for at the
// first reply, again at every reply while the game has none.
extern int32_t g_TextMsgId;
