#pragma once

#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"

#include <cstdint>

namespace Platform {

class GameObject;
class Transform;
class Scene;
class Engine;
class Collider2D;
class Log;
class Random;
struct Clock;

// Base of every scene component. The engine calls the protected hooks; an object that is not active
// in the hierarchy gets none of them, and a disabled component gets no frame or physics-step calls.
//
// Lifecycle: Awake once, when the object is first active in a running scene (all objects of a loaded
// scene or a copied template are created before any of them is awakened); Start once, before the
// component's first frame or physics step; then Update every frame and FixedUpdate every physics step;
// OnDestroy when it goes, after which its sequences and stream subscriptions are gone.
//
// A component must be default constructible without side effects: the registry makes spare ones to
// read defaults and types.
class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& GetGameObject() const { return *_gameObject; }
    Transform& GetTransform() const;
    Scene& GetScene() const;
    Engine& GetEngine() const;
    const Clock& Time() const;
    Random& GetRandom() const;
    Log& GetLog() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool IsAwake() const { return _awake; }
    bool IsStarted() const { return _started; }
    bool IsDestroyed() const { return _destroyed; }

    // Runs the first step of `sequence` now, then resumes it from the frame loop until it ends, is
    // stopped, or this component goes away or is deactivated. On an inactive object or a destroyed
    // component nothing starts (a warning, and an empty handle).
    SequenceHandle StartSequence(Sequence sequence);
    void StopSequence(SequenceHandle handle);
    void StopAllSequences();

protected:
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Debug shapes for authoring, drawn through Gizmos while the engine's gizmos are on.
    virtual void OnDrawGizmos() {}
    // After the physics step in which another collider began or stopped touching a trigger of this
    // object (or of the body this object's colliders belong to).
    virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D& /*other*/) {}
    // When a renderer of this object leaves, or comes back into, every camera's view.
    virtual void OnBecameInvisible() {}
    virtual void OnBecameVisible() {}
    // After a designer or the content tool edited this component's settings.
    virtual void OnValidate() {}

private:
    friend class GameObject;
    friend class Scene;
    friend struct ComponentHooks;
    friend Detail::HandleOwner Detail::HandleOf(const Component&);

    GameObject* _gameObject = nullptr;
    Detail::HandleId _handle;
    bool _enabled = true;
    bool _awake = false;
    bool _started = false;
    bool _destroyed = false;
    bool _startQueued = false;
};

} // namespace Platform
