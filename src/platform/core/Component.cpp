#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeName.h"

namespace Platform {

Component::~Component() {
    if (_gameObject != nullptr) {
        GetScene().Handles()->Remove(_handle);
    }
}

namespace Detail {
HandleOwner HandleOf(const Component& component) {
    if (component._gameObject == nullptr) {
        // A registry's spare instance: nothing in a scene can point at it.
        throw InvalidOperationError("Only a component on an object can be referenced");
    }
    return {component.GetScene().Handles(), component._handle};
}

void ThrowGone(const std::type_info& type, bool wasSet) {
    const std::string name = ShortTypeName(type);
    throw InvalidOperationError(wasSet ? "The " + name + " this reference points to was destroyed"
                                       : "A reference to a " + name + " is not set");
}
} // namespace Detail

Transform& Component::GetTransform() const { return _gameObject->GetTransform(); }
Scene& Component::GetScene() const { return _gameObject->GetScene(); }
Engine& Component::GetEngine() const { return GetScene().GetEngine(); }
const Clock& Component::Time() const { return GetScene().GetClock(); }
Random& Component::GetRandom() const { return GetEngine().GetRandom(); }
Log& Component::GetLog() const { return GetEngine().GetLog(); }

void Component::SetEnabled(bool enabled) {
    if (enabled == _enabled) {
        return;
    }
    _enabled = enabled;
    if (_gameObject == nullptr || !_awake || _destroyed || !_gameObject->ActiveInHierarchy()) {
        return;
    }
    Scene& scene = GetScene();
    // OnEnable may destroy this object at once; its memory must last until the start is queued.
    struct Hold {
        Scene& s;
        explicit Hold(Scene& scene_) : s(scene_) { ++s._iterating; }
        ~Hold() {
            --s._iterating;
            s.Compact();
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    } hold(scene);
    if (enabled) {
        scene.Guard(*this, "OnEnable", [this] { OnEnable(); });
        scene.QueueStart(*this);
    } else {
        scene.Guard(*this, "OnDisable", [this] { OnDisable(); });
    }
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && !_destroyed && _gameObject != nullptr && _gameObject->ActiveInHierarchy();
}

SequenceHandle Component::StartSequence(Sequence sequence) {
    if (!GetScene().IsLive()) {
        throw InvalidOperationError("Sequences run only in a running scene");
    }
    if (!_gameObject->ActiveInHierarchy()) {
        GetLog().Warning("Sequence not started: object '" + _gameObject->Path() + "' is inactive");
        return {};
    }
    if (_destroyed) {
        // Its sequences were stopped already; a new one would outlive it.
        GetLog().Warning("Sequence not started: a component of '" + _gameObject->Path() + "' is destroyed");
        return {};
    }
    return GetScene().Sequences().Start(this, std::move(sequence));
}

void Component::StopSequence(SequenceHandle handle) {
    if (handle) {
        GetScene().Sequences().Stop(handle);
    }
}

void Component::StopAllSequences() { GetScene().Sequences().StopAllOf(this); }

} // namespace Platform
