#pragma once

#include "authoring/layout/Description.h"
#include "authoring/layout/Geometry.h"
#include "authoring/layout/JsonPrinter.h"
#include "authoring/layout/Kit.h"
#include "authoring/layout/Pieces.h"

#include <string>
#include <utility>
#include <vector>

namespace Quillmere::Authoring::LayoutParts {

inline constexpr double kHairScale = 0.5;
inline constexpr double kInsectScale = 0.42;
inline constexpr int kFewestHairs = 80;
// The middle of the face in picture pixels: the insects are spread round it, the perfume goes there.
inline constexpr P kFaceMiddle{kPictureCentre, 470};

// What a description puts on its character's face.
struct Layout {
    Json hairs = Json::array();
    std::vector<Piece> pieces; // the ring, then each spur's
    std::vector<std::pair<P, P>> spurLines;
    size_t insects = 0;
};

// Hairs sit on a jittered triangular grid inside `outline` (the skin's, in picture pixels), clear of
// the ring, the eyes with their brows, the nose, the mouth and the landing spot; insects are the hairs
// nearest points spread round the face, tufts first the hairs beside each spur. The same description
// always lays out the same. Throws LayoutError naming `file` and the setting.
Layout LayOut(const std::string& file, const Kit& kit, const Description& d, const std::vector<P>& outline);

} // namespace Quillmere::Authoring::LayoutParts
