// The picture of a run as one self-contained SVG (no fonts, images or
// styles from outside): the map from above, x to the right and y up, with
// one panel for the server's own view and one per chosen viewer.
#pragma once

#include <string>

#include "picture.h"

namespace sim {

std::string RenderSvg(const Picture& picture);

// Writes RenderSvg's text to the path; "" on success, else what went wrong.
std::string WriteSvg(const Picture& picture, const std::string& path);

}  // namespace sim
