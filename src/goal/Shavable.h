#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Layers.h"
#include "platform/core/Math.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <functional>
#include <mutex>

namespace Platform {
class Collider2D;
class Rigidbody2D;
class SpriteRenderer;
} // namespace Platform

// One hair, tuft or beard piece. Cut when a collider of its cutting layers touches it; 0.2 s later
// it vanishes or is flung away, and then tells its drop listeners. Dropped at most once until
// restored.
class Shavable : public Platform::Component {
public:
    [[nodiscard]] Platform::Subscription SubscribeOnDrop(std::function<void(Shavable&)> callback);
    void Drop();
    void Restore();
    void Show();
    void Hide();
    bool IsShaved() const { return _triggered; }

    Platform::LayerMask Layer() const { return _layer; }
    void SetLayer(Platform::LayerMask layer) { _layer = layer; }
    int SortingOrder() const { return _sortingOrder; }
    // The hair this one falls with (set in files, or by the authoring tools); null for none.
    Shavable* Dependency() const { return _dependency.Get(); }
    void SetDependency(Platform::Ref<Shavable> dependency) { _dependency = std::move(dependency); }

    // The shared settings, for Shavable and the types derived from it (goal/ShavableDeclaration.h).
    template <class T>
    static void DeclareShavable(Platform::ComponentDeclaration<T>& d);
    static void Declare(Platform::ComponentDeclaration<Shavable>& d);

protected:
    // The chance in per cent that a cut hair vanishes instead of being flung.
    virtual int ProbabilityToHide() const { return 50; }

    void Start() override;
    void OnDisable() override;
    void OnTriggerEnter2D(Platform::Collider2D& other) override;
    void OnBecameInvisible() override;

private:
    bool IsDependent() const { return static_cast<bool>(_dependency); }
    void Reset();
    void ThrowUp();
    Platform::Sequence DropSequence();

    Platform::LayerMask _layer;
    Platform::Ref<Shavable> _dependency;
    Platform::Rigidbody2D* _hairsBody = nullptr;
    float _startRotation = 0;
    Platform::Event<Shavable&> _onDrop;
    Platform::Vector3 _startingPoint;
    bool _triggered = false;
    bool _dropPending = false;
    // Its own renderer, or the override on another object.
    Platform::Ref<Platform::SpriteRenderer> _hairsSprite;
    Platform::Ref<Platform::SpriteRenderer> _rendererOverride;
    int _sortingOrder = 0;
    std::recursive_mutex _syncronizer;
    Platform::Subscription _dependencySubscription;
};
