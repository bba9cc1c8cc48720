#pragma once

#include "platform/physics/Collider2D.h"

#include <vector>

namespace Platform {

// An open line through its points: two make one edge, more make a chain.
class EdgeCollider2D final : public Collider2D {
public:
    static void Declare(ComponentDeclaration<EdgeCollider2D>& d);

    const std::vector<Vector2>& Points() const { return _points; }
    // Two points or more; fewer is a misuse error.
    void SetPoints(std::vector<Vector2> points);

protected:
    void Describe(std::vector<ColliderShape>& out) const override;

private:
    std::vector<Vector2> _points{{-0.5f, 0}, {0.5f, 0}};
};

} // namespace Platform
