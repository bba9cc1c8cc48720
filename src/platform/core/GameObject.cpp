#include "platform/core/GameObject.h"

#include "platform/core/Component.h"
#include "platform/core/DrawnPoses.h"
#include "platform/core/Errors.h"
#include "platform/core/Scene.h"

#include <string>

namespace Platform {

GameObject::GameObject(Scene& scene, std::string name, uint64_t id)
    : _scene(&scene), _name(std::move(name)), _id(id), _handle(scene.Handles()->Add()), _transform(*this) {}

GameObject::~GameObject() {
    _scene->Poses().Drop(_transform);
    _scene->Handles()->Remove(_handle);
}

namespace Detail {
HandleOwner HandleOf(const GameObject& object) { return {object._scene->Handles(), object._handle}; }
HandleOwner HandleOf(const Transform& transform) { return HandleOf(transform.GetGameObject()); }
} // namespace Detail

std::string GameObject::Path() const {
    std::string path = _name;
    for (const Transform* p = _transform.Parent(); p != nullptr; p = p->Parent()) {
        path = p->GetGameObject().Name() + "/" + path;
    }
    return path;
}

void GameObject::RefreshActiveInHierarchy() {
    const Transform* parent = _transform.Parent();
    const bool now = _activeSelf && (parent == nullptr || parent->GetGameObject()._activeInHierarchy);
    if (now == _activeInHierarchy) {
        return; // the children's values follow from this one, which they already agree with
    }
    _activeInHierarchy = now;
    for (Transform* child : _transform.Children()) {
        child->GetGameObject().RefreshActiveInHierarchy();
    }
}

void GameObject::SetActive(bool active) {
    if (active == _activeSelf || _destroyed) {
        _activeSelf = active;
        RefreshActiveInHierarchy();
        return;
    }
    const bool was = _activeInHierarchy;
    _activeSelf = active;
    HierarchyActivityMayHaveChanged(was);
}

void GameObject::HierarchyActivityMayHaveChanged(bool wasActiveInHierarchy) {
    RefreshActiveInHierarchy();
    const bool now = _activeInHierarchy;
    if (now == wasActiveInHierarchy || _destroyed) {
        return;
    }
    if (now) {
        _scene->Activate(*this);
    } else {
        _scene->Deactivate(*this);
    }
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        throw InvalidOperationError("A game object can only be in one layer. The layer needs to be in the range [0...31]");
    }
    if (layer == _layer) {
        return;
    }
    _layer = layer;
    _scene->_layerChanged.Raise(*this);
}

Component& GameObject::Attach(std::unique_ptr<Component> component) {
    if (component->_gameObject != nullptr) {
        throw InvalidOperationError("A component belongs to one object only");
    }
    component->_gameObject = this;
    component->_handle = _scene->Handles()->Add();
    Component& ref = *component;
    _components.push_back(std::move(component));
    _scene->Enlist(ref);
    _scene->OnAttached(ref);
    return ref;
}

} // namespace Platform
