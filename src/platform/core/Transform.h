#pragma once

#include "platform/core/Math.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace Platform {

class GameObject;

// Position, rotation about z (degrees, counter-clockwise as seen by the camera) and scale, local to
// the parent. World values are composed from the parents on every read, so they are never stale.
// While the scene's drawn poses are shown (the camera and render stages), what a fixed step moved
// reads as drawn (DrawnPoses); everywhere else every read is the simulation's.
class Transform {
public:
    // A turn's cosine and sine.
    struct Turn {
        float c = 1;
        float s = 0;
    };

    explicit Transform(GameObject& owner) : _owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& GetGameObject() const { return *_owner; }

    Transform* Parent() const { return _parent; }
    // Keeps the world pose when `worldPositionStays`; otherwise keeps the local values.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& Children() const { return _children; }
    int ChildCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int index) const { return _children.at(static_cast<size_t>(index)); }
    // A path of child names below this transform, "Face/Beard/Hair 3"; null when absent.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    int SiblingIndex() const;

    Vector3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(Vector3 p);
    float LocalRotation() const { return _localRotation; }
    void SetLocalRotation(float degrees);
    Vector3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vector3 s);

    Vector3 Position() const;
    void SetPosition(Vector3 world);
    float Rotation() const;
    void SetRotation(float worldDegrees);
    void SetPositionAndRotation(Vector3 world, float worldDegrees);
    // Product of the scales up the chain (exact while no parent is both rotated and non-uniform).
    Vector3 LossyScale() const;

    Vector3 TransformPoint(Vector3 local) const;
    // TransformPoint of each of `count` points in place, with the same result; the chain is walked once.
    void TransformPoints(Vector3* points, size_t count) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    // Rotation and scale only.
    Vector3 TransformVector(Vector3 local) const;
    // Rotation only.
    Vector3 TransformDirection(Vector3 local) const;
    Vector3 Right() const { return TransformDirection({1, 0, 0}); }
    Vector3 Up() const { return TransformDirection({0, 1, 0}); }

    // Turns about `axis` (only ±z exists in this 2D world) through `worldPoint` by `degrees`, right-handed:
    // +z turns counter-clockwise, -z clockwise. Changes both position and orientation.
    void RotateAround(Vector3 worldPoint, Vector3 axis, float degrees);
    void Rotate(float degrees) { SetLocalRotation(_localRotation + degrees); }

    // Changes every time this transform or one of its parents moves; lets the physics layer see moves.
    uint64_t Version() const;

private:
    friend class Scene;
    friend class DrawnPoses;
    // Before every write of the local values: the scene's drawn poses note a step's move or drop a
    // teleported transform.
    void WillMove();
    // Counts the move and notes this transform in its scene's lists of moved ones (once in each until
    // that list is taken).
    void Touch();

    GameObject* _owner;
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    Vector3 _localPosition{};
    float _localRotation = 0;
    Vector3 _localScale{1, 1, 1};
    uint64_t _version = 0;
    // The cosine and sine of _localRotation, for the rotation whose bits they were worked out from:
    // poses are read far more often than they turn.
    Turn LocalTurn() const;
    mutable uint32_t _turnBits = 0;
    mutable Turn _turn{};
    // One bit per reader of the scene's moved lists (Scene::MovedReader) that has it noted.
    uint8_t _movedNoted = 0;
    // This transform's place among its scene's drawn poses; -1: drawn where it is.
    int32_t _drawnIndex = -1;
};

} // namespace Platform
