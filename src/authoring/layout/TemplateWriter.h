#pragma once

#include "authoring/layout/Description.h"
#include "authoring/layout/Geometry.h"
#include "authoring/layout/JsonPrinter.h"
#include "authoring/layout/Kit.h"
#include "authoring/layout/Placement.h"

#include <string>
#include <vector>

namespace Quillmere::Authoring::LayoutParts {

// The template a layout makes: the face with its hairs, the ring, spurs and fence, the outline, the
// bubble, the first shot, the landing and the photos, under a root of the description's name.
Json Template(const std::string& file, const Kit& kit, const Description& d, const Character& c, const Layout& layout,
              const std::vector<P>& outline);

} // namespace Quillmere::Authoring::LayoutParts
