#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/ComponentDeclarationFwd.h"
#include "player/Direction.h"

namespace Platform {
class LineRenderer;
class EdgeCollider2D;
} // namespace Platform
namespace Quillmere {
class Rotation;
}

namespace Quillmere::MainMenu::Barbers {

// Lays out the line between the barbers' hands from one number, the scale: one end of the line moves
// to the scale's distance from the line's origin, the heads sit at the ends, the crossing picture in
// the middle, and the edge collider along the line.
class BarbersHands final : public Platform::Component {
public:
    Platform::Vector3 LeftPoint() const;
    Platform::Vector3 RightPoint() const;
    float Scale() const { return _scale; }
    void SetScale(float scale);

    static void Declare(Platform::ComponentDeclaration<BarbersHands>& d);

protected:
    void Start() override;
    void OnValidate() override;

private:
    void ExpandInDirection(Quillmere::Direction direction, float scale);
    void ExpandInRight(float scale);
    void ExpandInLeft(float scale);
    Platform::Vector3 FromLeftToRight() const { return RightPoint() - LeftPoint(); }
    Platform::Vector3 FromRightToLeft() const { return LeftPoint() - RightPoint(); }
    // The line's and its parent's local offsets, added without their rotations and scales.
    Platform::Vector3 LineOffsets() const;
    void PutHandsInCenter();
    Platform::Vector3 CalculateCenter() const;
    void CalculateCollider();

    float _scale = 1;
    Platform::Ref<Platform::LineRenderer> _line;
    Platform::Ref<Platform::GameObject> _handsCrossing;
    Platform::Ref<Platform::GameObject> _leftHead;
    Platform::Ref<Platform::GameObject> _rightHead;
    float _initialScale = 1;
    Platform::Ref<Quillmere::Rotation> _rotation;
    float _scaleEditor = 1;
    Platform::Ref<Platform::EdgeCollider2D> _collider;
};

} // namespace Quillmere::MainMenu::Barbers
