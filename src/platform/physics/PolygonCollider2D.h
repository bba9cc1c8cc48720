#pragma once

#include "platform/physics/Collider2D.h"

#include <vector>

namespace Platform {

// A closed outline of three or more points; a concave one is cut into triangles.
class PolygonCollider2D final : public Collider2D {
public:
    static void Declare(ComponentDeclaration<PolygonCollider2D>& d);

    const std::vector<Vector2>& Points() const { return _points; }
    // Three points or more; fewer is a misuse error.
    void SetPoints(std::vector<Vector2> points);

protected:
    void Describe(std::vector<ColliderShape>& out) const override;

private:
    std::vector<Vector2> _points{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

} // namespace Platform
