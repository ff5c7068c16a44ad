// Engine values the simulated server needs that the platform layer does
// not declare (the plug-in never uses them). Kept here, in the host only.
#pragma once

namespace host {

constexpr int kSolidTrigger = 1;
constexpr int kSolidBbox = 2;
constexpr int kSolidSlideBox = 3;
constexpr int kMoveTypeWalk = 3;
constexpr int kMoveTypeToss = 6;
constexpr int kMoveTypePush = 7;
constexpr int kMoveTypeFollow = 12;
constexpr int kEfNoDraw = 128;        // entvars_t::effects
constexpr int kEntityNormal = 1;      // entity_state_t::entityType
constexpr int kEntityBeam = 2;
constexpr int kFirstUserMessage = 64;  // ids below are the engine's own
constexpr int kMaxModels = 512;
// The most data a variable-size user message may carry (MAX_USER_MSG_DATA).
constexpr int kMaxUserMessageData = 192;

}  // namespace host
