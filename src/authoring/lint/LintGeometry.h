#pragma once

#include "authoring/reach/Reach.h"
#include "platform/core/Bounds.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider2D.h"

#include <optional>
#include <vector>

namespace Quillmere::Authoring {

// Boxes exactly; other shapes by their world bounding boxes, which may report a near miss.
bool CollidersOverlap(const Platform::Collider2D& a, const Platform::Collider2D& b);

// A point beyond the ring, within twice an arm of it, where a barber of `radius` touches no border
// piece of `all`: looked for along rays from the middle of `box` (the ring's), every degree, from
// just past the last point where a barber still touches the ring.
std::optional<Platform::Vector2> Unfenced(const std::vector<WorldCollider>& ring, const std::vector<WorldCollider>& all,
                                          const Platform::Bounds2D& box, float arm, float radius);

std::vector<WorldCollider> WorldCollidersOf(const Platform::GameObject& o);

} // namespace Quillmere::Authoring
