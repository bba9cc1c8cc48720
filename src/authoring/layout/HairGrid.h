#pragma once

#include "authoring/layout/Description.h"
#include "authoring/layout/Geometry.h"
#include "authoring/layout/Kit.h"
#include "authoring/layout/Pieces.h"
#include "authoring/layout/Twister.h"

#include <vector>

namespace Quillmere::Authoring::LayoutParts {

// Where hair grows on a character's face, in picture pixels: inside the skin's outline by the
// description's margin, in its zones, clear of the eyes with their brows, the nose, the mouth, the
// landing spot and the spurs.
class HairGrid {
public:
    HairGrid(const Character& c, const Description& d, const std::vector<P>& outline, const std::vector<Piece>& spurPieces);

    // The jittered triangular grid's points where hair grows, row by row.
    std::vector<P> Spots(Twister& rng) const;

    // The margin in picture pixels.
    double Margin() const { return _margin; }
    double EdgeDistance(P q) const;
    // World units from `q` to the nearest spur piece.
    double SpurDistance(P q) const;

private:
    bool Bare(P p) const;
    bool Grows(P p) const;

    const Character& _c;
    const Description& _d;
    const std::vector<Piece>& _spurPieces;
    Frame _frame;
    std::vector<P> _coarse; // enough for where hair may grow, and quick
    double _margin;
    double _eyeTop;
    double _eyeLeft;
    double _eyeRight;
};

} // namespace Quillmere::Authoring::LayoutParts
