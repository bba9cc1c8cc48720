#include "platform/core/Transform.h"

#include "platform/core/DrawnPoses.h"
#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Platform {

namespace {
float NormalizeDegrees(float d) {
    // Most angles are in range already (what fmod would give back unchanged), and a parent chain
    // asks at every level.
    if (d >= 0 && d < 360.0f) {
        return d;
    }
    d = std::fmod(d, 360.0f);
    if (d < 0) {
        d += 360.0f;
    }
    return d;
}

using Turn = Transform::Turn;

Turn TurnOf(float degrees) {
    const float r = degrees * Mathf::Deg2Rad;
    // Most transforms are not turned: the sine and cosine of a zero are the zero itself and one
    // exactly, so the arithmetic below gives what it always gave, without asking for them.
    return {r == 0 ? 1.0f : std::cos(r), r == 0 ? r : std::sin(r)};
}

Vector3 Rotated(Vector3 v, Turn t) {
    return {v.x * t.c - v.y * t.s, v.x * t.s + v.y * t.c, v.z};
}

Vector3 RotateZ(Vector3 v, float degrees) { return Rotated(v, TurnOf(degrees)); }
} // namespace

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) {
        return;
    }
    for (Transform* p = parent; p != nullptr; p = p->_parent) {
        if (p == this) {
            throw InvalidOperationError("A transform cannot become a child of itself or its children");
        }
    }
    WillMove();
    const Vector3 worldPos = Position();
    const float worldRot = Rotation();
    const Vector3 worldScale = LossyScale();
    const bool wasActive = _owner->ActiveInHierarchy();
    const uint64_t versionBefore = Version();
    if (_parent != nullptr) {
        std::erase(_parent->_children, this);
    }
    _parent = parent;
    if (_parent != nullptr) {
        _parent->_children.push_back(this);
    }
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const Vector3 ps = _parent != nullptr ? _parent->LossyScale() : Vector3{1, 1, 1};
        _localScale = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                       ps.z != 0 ? worldScale.z / ps.z : 0};
    }
    // The version sums the chain's, and the new chain may have moved less often than the old one:
    // lift this one so that the sum still grows, for this transform and everything below it.
    const uint64_t inherited = Version() - _version;
    if (versionBefore > inherited + _version) {
        _version = versionBefore - inherited;
    }
    // Local values under another parent: nothing to draw it between.
    _owner->GetScene().Poses().Drop(*this);
    Touch();
    _owner->HierarchyActivityMayHaveChanged(wasActive);
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : current->_children) {
            if (child->_owner->Name() == name) {
                next = child;
                break;
            }
        }
        if (next == nullptr) {
            return nullptr;
        }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current); // NOLINT: a find on a const tree still names a mutable node
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* p = this; p != nullptr; p = p->_parent) {
        if (p == &ancestor) {
            return true;
        }
    }
    return false;
}

int Transform::SiblingIndex() const {
    if (_parent == nullptr) {
        return 0;
    }
    const auto it = std::find(_parent->_children.begin(), _parent->_children.end(), this);
    return static_cast<int>(it - _parent->_children.begin());
}

void Transform::WillMove() {
    DrawnPoses& poses = _owner->GetScene().Poses();
    if (_drawnIndex >= 0 || poses._stepping) {
        poses.WillMove(*this);
    }
}

void Transform::SetLocalPosition(Vector3 p) {
    WillMove();
    _localPosition = p;
    Touch();
}

void Transform::SetLocalRotation(float degrees) {
    WillMove();
    _localRotation = NormalizeDegrees(degrees);
    Touch();
}

void Transform::SetLocalScale(Vector3 s) {
    WillMove();
    _localScale = s;
    Touch();
}

Vector3 Transform::Position() const {
    return _parent != nullptr ? _parent->TransformPoint(_localPosition) : _localPosition;
}

void Transform::SetPosition(Vector3 world) {
    WillMove();
    _localPosition = _parent != nullptr ? _parent->InverseTransformPoint(world) : world;
    Touch();
}

float Transform::Rotation() const {
    return _parent != nullptr ? NormalizeDegrees(_parent->Rotation() + _localRotation) : _localRotation;
}

void Transform::SetRotation(float worldDegrees) {
    SetLocalRotation(_parent != nullptr ? worldDegrees - _parent->Rotation() : worldDegrees);
}

void Transform::SetPositionAndRotation(Vector3 world, float worldDegrees) {
    SetPosition(world);
    SetRotation(worldDegrees);
}

Vector3 Transform::LossyScale() const {
    return _parent != nullptr ? Vector3::Scale(_parent->LossyScale(), _localScale) : _localScale;
}

Transform::Turn Transform::LocalTurn() const {
    uint32_t bits = 0;
    std::memcpy(&bits, &_localRotation, sizeof bits);
    if (bits != _turnBits) {
        _turn = TurnOf(_localRotation);
        _turnBits = bits;
    }
    return _turn;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    const Vector3 inParent = _localPosition + Rotated(Vector3::Scale(local, _localScale), LocalTurn());
    return _parent != nullptr ? _parent->TransformPoint(inParent) : inParent;
}

void Transform::TransformPoints(Vector3* points, size_t count) const {
    // Level by level, each level's turn worked out once: the same steps as TransformPoint's for each point.
    for (const Transform* t = this; t != nullptr; t = t->_parent) {
        const Turn turn = t->LocalTurn();
        for (size_t i = 0; i < count; ++i) {
            points[i] = t->_localPosition + Rotated(Vector3::Scale(points[i], t->_localScale), turn);
        }
    }
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    const Vector3 inParent = _parent != nullptr ? _parent->InverseTransformPoint(world) : world;
    const Vector3 unrotated = RotateZ(inParent - _localPosition, -_localRotation);
    return {_localScale.x != 0 ? unrotated.x / _localScale.x : 0,
            _localScale.y != 0 ? unrotated.y / _localScale.y : 0,
            _localScale.z != 0 ? unrotated.z / _localScale.z : 0};
}

Vector3 Transform::TransformVector(Vector3 local) const {
    const Vector3 inParent = Rotated(Vector3::Scale(local, _localScale), LocalTurn());
    return _parent != nullptr ? _parent->TransformVector(inParent) : inParent;
}

Vector3 Transform::TransformDirection(Vector3 local) const { return RotateZ(local, Rotation()); }

void Transform::RotateAround(Vector3 worldPoint, Vector3 axis, float degrees) {
    if (axis.x != 0 || axis.y != 0 || axis.z == 0) {
        throw InvalidOperationError("Only turns about the z axis exist in a 2D world");
    }
    const float turn = axis.z > 0 ? degrees : -degrees;
    const Vector3 pos = Position();
    SetPosition(worldPoint + RotateZ(pos - worldPoint, turn));
    SetRotation(Rotation() + turn);
}

void Transform::Touch() {
    ++_version;
    constexpr auto everyReader = static_cast<uint8_t>((1u << Scene::MovedReaderCount) - 1);
    if (_movedNoted != everyReader) {
        _owner->GetScene().NoteMoved(*this);
    }
}

uint64_t Transform::Version() const {
    uint64_t v = _version;
    for (const Transform* p = _parent; p != nullptr; p = p->_parent) {
        v += p->_version;
    }
    return v;
}

} // namespace Platform
