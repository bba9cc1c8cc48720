#include "goal/Shavable.h"

#include "goal/ShavableDeclaration.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "player/LayerMaskExtensions.h"

void Shavable::Declare(Platform::ComponentDeclaration<Shavable>& d) { DeclareShavable(d); }

Platform::Subscription Shavable::SubscribeOnDrop(std::function<void(Shavable&)> callback) {
    return _onDrop.Subscribe(std::move(callback));
}

void Shavable::Start() {
    _hairsSprite = _rendererOverride ? _rendererOverride : GetGameObject().GetComponent<Platform::SpriteRenderer>();
    _startingPoint = GetTransform().Position();
    _startRotation = GetTransform().Rotation();
    _hairsBody = GetGameObject().GetComponent<Platform::Rigidbody2D>();
    GetGameObject().GetComponent<Platform::Collider2D>()->SetIsTrigger(true);
    // Overlapping hairs stack in a random but stable order.
    _sortingOrder = GetRandom().Range(0, 200);
    _hairsSprite->SetSortingOrder(_sortingOrder);
    Hide();
    Reset();
    if (IsDependent()) {
        _dependencySubscription = _dependency->SubscribeOnDrop([this](Shavable&) { Drop(); });
    }
}

void Shavable::OnTriggerEnter2D(Platform::Collider2D& other) {
    if (Quillmere::Core::Layers::LayerEquals(_layer, other)) {
        Drop();
    }
}

void Shavable::OnBecameInvisible() {
    // Resting hairs are never hidden this way, only cut ones that fall out of view.
    if (_triggered) {
        Hide();
    }
}

void Shavable::Drop() {
    std::lock_guard lock(_syncronizer);
    if (_triggered) {
        return;
    }
    _triggered = true;
    if (!GetGameObject().ActiveInHierarchy()) {
        // No sequence runs on an inactive object; the goal must still hear of the cut.
        if (IsStarted()) {
            Hide();
        }
        _onDrop.Raise(*this);
        return;
    }
    _dropPending = true;
    StartSequence(DropSequence());
}

void Shavable::OnDisable() {
    // Deactivated during the 0.2 s: the wait is gone with the object's sequences, the drop is not.
    // (A destroyed hair stays active to the end and tells nobody.)
    if (_dropPending && !GetGameObject().ActiveInHierarchy()) {
        _dropPending = false;
        Hide();
        _onDrop.Raise(*this);
    }
}

Platform::Sequence Shavable::DropSequence() {
    co_await Platform::WaitForSeconds(0.2f);
    _dropPending = false;
    if (GetRandom().Range(0, 100) < ProbabilityToHide()) {
        Hide();
    } else {
        ThrowUp();
    }
    _onDrop.Raise(*this);
}

void Shavable::ThrowUp() {
    const float sideways = GetRandom().Range(-1.0f, 1.0f);
    _hairsBody->AddForce({350 * sideways, 350}, Platform::ForceMode2D::Force);
    // -350 or 0, never positive.
    _hairsBody->AddTorque(350.0f * static_cast<float>(GetRandom().Range(-1, 1)));
    _hairsSprite->SetSortingOrder(999);
    _hairsBody->SetGravityScale(5);
}

void Shavable::Reset() {
    _hairsBody->SetGravityScale(0);
    _hairsBody->SetVelocity({0, 0});
    _hairsBody->SetAngularVelocity(0);
    _triggered = false;
    _hairsBody->SetSimulated(true);
}

void Shavable::Restore() {
    std::lock_guard lock(_syncronizer);
    Reset();
    Show();
    GetTransform().SetPositionAndRotation(_startingPoint, _startRotation);
    _hairsSprite->SetSortingOrder(_sortingOrder);
}

void Shavable::Show() {
    _hairsSprite->SetEnabled(true);
    _hairsBody->SetSimulated(true);
}

void Shavable::Hide() {
    _hairsSprite->SetEnabled(false);
    _hairsBody->SetSimulated(false);
}
