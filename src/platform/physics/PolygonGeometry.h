#pragma once

#include <box2d/b2_common.h>
#include <box2d/b2_math.h>

#include <vector>

// Outlines as the physics world takes them: welded, wound counter-clockwise, convex pieces.
namespace Platform::PolygonGeometry {

// Below this a polygon piece is too thin for the world's hull and mass code.
constexpr float MinPieceArea = 1e-6f;

// Positive for a counter-clockwise outline.
float SignedArea(const std::vector<b2Vec2>& p);
// Consecutive points closer than the world's tolerance would trip its shape assertions.
std::vector<b2Vec2> Weld(const std::vector<b2Vec2>& in, bool closed);
// For a counter-clockwise outline: no corner turns clockwise.
bool IsConvex(const std::vector<b2Vec2>& p);
// Counter-clockwise outline into triangles by ear clipping; collinear corners are dropped.
std::vector<std::vector<b2Vec2>> Triangulate(const std::vector<b2Vec2>& outline);

} // namespace Platform::PolygonGeometry
