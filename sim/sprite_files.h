// The two sprites the plug-in precaches, and whether a game folder has them.
// A real server ends the map when a precached model file is missing. The
// engine also searches the base game's folder (valve/) for a mod's files, so
// a caller checking a mod may ask for both folders.
//   for (const std::string& s : sim::MissingSprites("/srv/hlds/cstrike")) ...
#pragma once

#include <string>
#include <vector>

#include "laser/effect_entity.h"

namespace sim {

// The plug-in's own names of them.
inline const char* const& kBeamSprite = g_BeamSpritePath;
inline const char* const& kDotSprite = g_DotSpritePath;

// The sprites (as the plug-in names them) that are no regular file under
// the folder, in the order above.
std::vector<std::string> MissingSprites(const std::string& gameFolder);

}  // namespace sim
