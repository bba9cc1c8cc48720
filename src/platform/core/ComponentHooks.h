#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace Platform {

// How subsystems (physics, cameras) deliver their notifications to the components of an object:
// to every created, enabled component of an active object whose type overrides the hook, in order,
// under the engine's error policy.
struct ComponentHooks {
    static void TriggerEnter(GameObject& object, Collider2D& other) {
        Each(object, Component::TriggerEnterHook, "OnTriggerEnter2D", [&other](Component& c) { c.OnTriggerEnter2D(other); });
    }
    static void TriggerExit(GameObject& object, Collider2D& other) {
        Each(object, Component::TriggerExitHook, "OnTriggerExit2D", [&other](Component& c) { c.OnTriggerExit2D(other); });
    }
    static void BecameInvisible(GameObject& object) {
        Each(object, Component::BecameInvisibleHook, "OnBecameInvisible", [](Component& c) { c.OnBecameInvisible(); });
    }
    static void BecameVisible(GameObject& object) {
        Each(object, Component::BecameVisibleHook, "OnBecameVisible", [](Component& c) { c.OnBecameVisible(); });
    }
    // Settings were edited: runs whether or not the scene is live or the object active.
    static void Validate(Component& component) { component.OnValidate(); }

private:
    template <class F>
    static void Each(GameObject& object, Component::HookBit bit, const char* hook, F call) {
        if (object.IsDestroyed() || !object.ActiveInHierarchy()) {
            return;
        }
        // A handler may destroy this very object at once: keep its memory until the loop is done.
        Scene::RemovalHold hold(object.GetScene());
        // By index: a handler may add components.
        for (size_t i = 0; i < object.Components().size(); ++i) {
            Component& c = *object.Components()[i];
            // A type that does not override the hook would only run the empty base one.
            if (c.HasHook(bit) && c.IsAwake() && c.Enabled() && !c.IsDestroyed() && object.ActiveInHierarchy()) {
                object.GetScene().Guard(c, hook, [&c, &call] { call(c); });
            }
        }
    }
};

} // namespace Platform
