#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace Platform {

class Component;
class Scene;

// `c` as a T, or null. For a final type the component is a T exactly when its dynamic type is T,
// which is a type check rather than a walk of the class tree: the frame looks components up often.
template <class T, class C>
T* ComponentAs(C* c) {
    if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>) {
        return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    } else {
        return dynamic_cast<T*>(c);
    }
}

// A named node of a scene. Owns its transform and its components; the scene owns the object.
class GameObject {
public:
    GameObject(Scene& scene, std::string name, uint64_t id);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    uint64_t Id() const { return _id; }
    // The path of names from the scene's root, "Monster/Face/Hair 3".
    std::string Path() const;

    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }
    Scene& GetScene() const { return *_scene; }

    bool ActiveSelf() const { return _activeSelf; }
    // Kept up to date by SetActive and Transform::SetParent: read for every component every frame.
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    int Layer() const { return _layer; }
    // 0..31; anything else is a misuse error.
    void SetLayer(int layer);

    bool IsDestroyed() const { return _destroyed; }

    // Adds a component; on a live, active object it is created (Awake) at once.
    template <class T>
    T& AddComponent() {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = Component::Make<T>();
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }
    Component& AddComponent(std::unique_ptr<Component> component) { return Attach(std::move(component)); }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : _components) {
            if (auto* t = ComponentAs<T>(c.get())) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : _components) {
            if (auto* t = ComponentAs<T>(c.get())) {
                out.push_back(t);
            }
        }
        return out;
    }
    // Depth first, this object first; inactive objects are skipped unless asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) {
            return nullptr;
        }
        if (auto* t = GetComponent<T>()) {
            return t;
        }
        for (Transform* child : _transform.Children()) {
            if (auto* t = child->GetGameObject().GetComponentInChildren<T>(includeInactive)) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &_transform; t != nullptr; t = t->Parent()) {
            if (auto* c = t->GetGameObject().GetComponent<T>()) {
                return c;
            }
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

    // Called by Transform::SetParent and SetActive; wakes or stops the subtree as its activity changed.
    void HierarchyActivityMayHaveChanged(bool wasActiveInHierarchy);

private:
    friend class Scene;
    friend Detail::HandleOwner Detail::HandleOf(const GameObject&);
    Component& Attach(std::unique_ptr<Component> component);
    // Recomputes the cached activity here and, where it changed, below.
    void RefreshActiveInHierarchy();
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) {
            return;
        }
        for (const auto& c : _components) {
            if (auto* t = ComponentAs<T>(c.get())) {
                out.push_back(t);
            }
        }
        for (Transform* child : _transform.Children()) {
            child->GetGameObject().CollectInChildren(out, includeInactive);
        }
    }

    Scene* _scene;
    std::string _name;
    uint64_t _id;
    Detail::HandleId _handle;
    Transform _transform;
    std::vector<std::unique_ptr<Component>> _components;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    int _layer = 0;
    bool _destroyed = false;
    bool _destroyQueued = false;
};

} // namespace Platform
