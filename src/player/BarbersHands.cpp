#include "player/BarbersHands.h"

#include "platform/physics/EdgeCollider2D.h"
#include "platform/render/LineRenderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "player/Rotation.h"

namespace Quillmere::MainMenu::Barbers {

using Platform::Vector3;

namespace {
Vector3 Normalized(Vector3 v) {
    const float length = v.Magnitude();
    return length > 0.00001f ? v / length : Vector3{0, 0, 0};
}
} // namespace

void BarbersHands::Declare(Platform::ComponentDeclaration<BarbersHands>& d) {
    d.Field("_line", &BarbersHands::_line);
    d.Field("_handsCrossing", &BarbersHands::_handsCrossing);
    d.Field("_leftHead", &BarbersHands::_leftHead);
    d.Field("_rightHead", &BarbersHands::_rightHead);
    d.Field("_initialScale", &BarbersHands::_initialScale);
    d.Field("_rotation", &BarbersHands::_rotation);
    d.Field("_scaleEditor", &BarbersHands::_scaleEditor);
    d.Field("_collider", &BarbersHands::_collider);
}

Vector3 BarbersHands::LeftPoint() const { return _line->GetPosition(0); }
Vector3 BarbersHands::RightPoint() const { return _line->GetPosition(1); }

void BarbersHands::Start() {
    _scaleEditor = _initialScale;
    SetScale(_initialScale);
}

void BarbersHands::OnValidate() { SetScale(_scaleEditor); }

void BarbersHands::SetScale(float scale) {
    ExpandInDirection(_rotation->Direction(), scale);
    PutHandsInCenter();
    CalculateCollider();
    _scale = scale;
}

void BarbersHands::ExpandInDirection(Quillmere::Direction direction, float scale) {
    switch (direction) {
    case Quillmere::Direction::Right:
        ExpandInRight(scale);
        break;
    case Quillmere::Direction::Left:
        ExpandInLeft(scale);
        break;
    }
}

Vector3 BarbersHands::LineOffsets() const {
    const Platform::Transform& line = _line->GetTransform();
    const Vector3 parent = line.Parent() != nullptr ? line.Parent()->LocalPosition() : Vector3{};
    return line.LocalPosition() + parent;
}

void BarbersHands::ExpandInRight(float scale) {
    // Measured from the line's local origin along the line, not from the other end.
    const Vector3 end = Normalized(FromLeftToRight()) * scale;
    _line->SetPosition(1, end);
    _rightHead->GetTransform().SetLocalPosition(end + LineOffsets());
}

void BarbersHands::ExpandInLeft(float scale) {
    const Vector3 end = Normalized(FromRightToLeft()) * scale;
    _line->SetPosition(0, end);
    _leftHead->GetTransform().SetLocalPosition(end + LineOffsets());
}

void BarbersHands::PutHandsInCenter() { _handsCrossing->GetTransform().SetLocalPosition(CalculateCenter()); }

Vector3 BarbersHands::CalculateCenter() const {
    const Vector3 a = LineOffsets() + LeftPoint();
    const Vector3 b = LineOffsets() + RightPoint();
    return a + (b - a) * 0.5f;
}

void BarbersHands::CalculateCollider() {
    _collider->SetPoints({LeftPoint().XY(), RightPoint().XY()});
}

} // namespace Quillmere::MainMenu::Barbers
