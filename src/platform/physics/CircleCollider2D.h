#pragma once

#include "platform/physics/Collider2D.h"

namespace Platform {

// A circle centred on the offset; a non-uniform scale takes the larger axis.
class CircleCollider2D final : public Collider2D {
public:
    static void Declare(ComponentDeclaration<CircleCollider2D>& d);

    float Radius() const { return _radius; }
    void SetRadius(float radius);

protected:
    void Describe(std::vector<ColliderShape>& out) const override;

private:
    float _radius = 0.5f;
};

} // namespace Platform
