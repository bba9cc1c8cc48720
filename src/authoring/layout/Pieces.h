#pragma once

#include "authoring/layout/Description.h"
#include "authoring/layout/Geometry.h"
#include "authoring/layout/JsonPrinter.h"

#include <string>
#include <vector>

namespace Quillmere::Authoring::LayoutParts {

inline constexpr double kPieceWidth = 0.45; // a border piece, as in the level scene
inline constexpr double kPieceHeight = 0.3;
inline constexpr int kRingPieces = 28;
inline constexpr double kRingOutward = 0.12; // world units the ring stands out from the outline
inline constexpr double kSpurStep = 0.4;     // world units between the pieces of a spur
// A spur's first piece stands this many steps in from the ring; the rest follow a step apart.
inline constexpr double kSpurFirstStep = 0.6;
// Spurs stand at one of this many points round the outline.
inline constexpr int kSpurPlaces = 400;
// The fence reaches this far beyond the ring: well past a barber's arm (1.0) from any pivot inside.
inline constexpr double kFenceReach = 3.0;

// A border piece as placed: its position and rotation as the file gives them.
struct Piece {
    std::string name;
    P position;
    double rotation;
};

// The piece rounded as the file writes it.
Piece MakePiece(const std::string& name, P position, double rotation);
Json PieceObject(const Piece& p);
std::vector<P> PieceQuad(const Piece& p);
// 0 inside a piece.
double DistanceToPieces(const std::vector<Piece>& pieces, P q);

// Border pieces along the face outline, each turned along it and pushed `outward` world units.
std::vector<Piece> Ring(const std::vector<P>& outline, const Frame& frame, int count, double outward);
// Pieces from the ring inward at `spur.at` along the outline, turned across it: a wall to walk round.
// They are named from "Piece `first`" on.
std::vector<Piece> MakeSpur(const std::vector<P>& outline, const Frame& frame, const Spur& spur, size_t first);

// The fence: everything beyond the ring is border too, so a barber who walks out between taps loses
// at the next one instead of wandering where nothing can end the attempt. One convex piece beyond
// each stretch of ring, between the rays from the ring's middle through the outer edges of two
// neighbouring pieces, reaching kFenceReach beyond them; the pieces share their rays, so no gap.
// Throws LayoutError naming `file`.
std::vector<Json> FenceObjects(const std::vector<Piece>& ring, const std::string& file);

} // namespace Quillmere::Authoring::LayoutParts
