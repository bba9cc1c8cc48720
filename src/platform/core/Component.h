#pragma once

#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"

#include <cstdint>
#include <memory>
#include <type_traits>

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

    // The hooks that the scene and the physics call only where a type overrides them: most
    // components (renderers, colliders, settings) override none, and calling an empty base hook on
    // each of them every frame was most of a frame's cost.
    enum HookBit : uint8_t {
        UpdateHook = 1u << 0,
        FixedUpdateHook = 1u << 1,
        DrawGizmosHook = 1u << 2,
        TriggerEnterHook = 1u << 3,
        TriggerExitHook = 1u << 4,
        BecameInvisibleHook = 1u << 5,
        BecameVisibleHook = 1u << 6,
        AllHooks = 0x7f,
    };
    // Which of those T overrides, itself or through a base between it and Component. Told from the
    // type of `&T::Hook`: Component's own when nothing below overrides it; an override is either of
    // another class's type or, being protected or private below Component, not reachable from here.
    template <class T>
    static constexpr uint8_t HooksOf() {
        static_assert(std::is_base_of_v<Component, T>);
        uint8_t hooks = 0;
        hooks |= Overrides<decltype(UpdateOf<T>(0)), decltype(&Component::Update)>(UpdateHook);
        hooks |= Overrides<decltype(FixedUpdateOf<T>(0)), decltype(&Component::FixedUpdate)>(FixedUpdateHook);
        hooks |= Overrides<decltype(OnDrawGizmosOf<T>(0)), decltype(&Component::OnDrawGizmos)>(DrawGizmosHook);
        hooks |= Overrides<decltype(OnTriggerEnter2DOf<T>(0)), decltype(&Component::OnTriggerEnter2D)>(TriggerEnterHook);
        hooks |= Overrides<decltype(OnTriggerExit2DOf<T>(0)), decltype(&Component::OnTriggerExit2D)>(TriggerExitHook);
        hooks |= Overrides<decltype(OnBecameInvisibleOf<T>(0)), decltype(&Component::OnBecameInvisible)>(BecameInvisibleHook);
        hooks |= Overrides<decltype(OnBecameVisibleOf<T>(0)), decltype(&Component::OnBecameVisible)>(BecameVisibleHook);
        return hooks;
    }
    // A new T that knows its hooks. Every way of making components (AddComponent<T>, the registry)
    // goes through here; one made any other way is called for every hook, as if it overrode them all.
    template <class T>
    static std::unique_ptr<T> Make() {
        auto made = std::make_unique<T>();
        made->Component::_hooks = HooksOf<T>();
        return made;
    }
    bool HasHook(HookBit hook) const { return (_hooks & hook) != 0; }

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

#define QUILLMERE_HOOK_PROBE(Hook)                                                                        \
    template <class T>                                                                                   \
    static auto Hook##Of(int) -> decltype(&T::Hook);                                                     \
    template <class T>                                                                                   \
    static void Hook##Of(...);
    QUILLMERE_HOOK_PROBE(Update)
    QUILLMERE_HOOK_PROBE(FixedUpdate)
    QUILLMERE_HOOK_PROBE(OnDrawGizmos)
    QUILLMERE_HOOK_PROBE(OnTriggerEnter2D)
    QUILLMERE_HOOK_PROBE(OnTriggerExit2D)
    QUILLMERE_HOOK_PROBE(OnBecameInvisible)
    QUILLMERE_HOOK_PROBE(OnBecameVisible)
#undef QUILLMERE_HOOK_PROBE
    template <class Found, class Own>
    static constexpr uint8_t Overrides(uint8_t bit) {
        return std::is_same_v<Found, Own> ? 0 : bit;
    }

    GameObject* _gameObject = nullptr;
    Detail::HandleId _handle;
    uint8_t _hooks = AllHooks;
    bool _enabled = true;
    bool _awake = false;
    bool _started = false;
    bool _destroyed = false;
    bool _startQueued = false;
};

} // namespace Platform
