#pragma once

#include "platform/physics/Collider2D.h"

namespace Platform {

// A rectangle centred on the offset.
class BoxCollider2D final : public Collider2D {
public:
    static void Declare(ComponentDeclaration<BoxCollider2D>& d);

    Vector2 Size() const { return _size; }
    void SetSize(Vector2 size);

protected:
    void Describe(std::vector<ColliderShape>& out) const override;

private:
    Vector2 _size{1, 1};
};

} // namespace Platform
