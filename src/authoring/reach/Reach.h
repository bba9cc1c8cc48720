#pragma once

#include "platform/physics/Collider2D.h"

#include <vector>

namespace Quillmere::Authoring {

// One collider as the world holds it: its shapes with world points.
using WorldCollider = std::vector<Platform::ColliderShape>;

// What the barbers can get to in one level, in world coordinates.
struct ReachLevel {
    Platform::Vector2 firstPivot;                // where the first pivot stands at the landing
    float arm = 1.0f;                            // the distance between the barbers
    float cutRadius = 0.084f;                    // a barber's collider, as it touches a hair
    float clearRadius = 0.084f;                  // and as it must miss a border piece
    std::vector<std::vector<WorldCollider>> pieces; // border pieces: landing on one loses
    std::vector<std::vector<WorldCollider>> hairs;  // each hair's colliders
};

// How fine the search samples the circles and tells pivots apart.
struct ReachSteps {
    float angleDegrees = 1.0f;
    float cell = 0.02f;
};

// For each hair, whether some pivot the barbers can get to touches it. Each tap moves the pivot by
// one arm to any point of the circle round the old one; a landing within a barber's radius of a
// piece loses, so it leads nowhere. Landings are sampled on each circle and pivots are told apart by
// cells: the search stops when no landing opens a new cell, or every hair is reached.
std::vector<bool> ReachableHairs(const ReachLevel& level, const ReachSteps& steps = {});

// ReachableHairs of each level, the levels searched side by side.
std::vector<std::vector<bool>> ReachableHairsOfLevels(const std::vector<ReachLevel>& levels);

// The distance from `p` to the collider (0 inside a closed shape).
float Distance(Platform::Vector2 p, const WorldCollider& collider);

} // namespace Quillmere::Authoring
