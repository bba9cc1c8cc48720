#include "platform/input/PointerDragSystem.h"

#include "platform/cameras/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsWorld2D.h"

namespace Platform {

namespace {

bool Takes(const Component& component) {
    return component.IsAwake() && component.IsActiveAndEnabled();
}

IDragHandler* HandlerIn(Component& component) {
    return Takes(component) ? dynamic_cast<IDragHandler*>(&component) : nullptr;
}

// Nearer the camera, or as near and made later.
bool Above(const Collider2D& a, const Collider2D& b) {
    const float za = a.GetTransform().Position().z;
    const float zb = b.GetTransform().Position().z;
    return za < zb || (za == zb && a.GetGameObject().Id() > b.GetGameObject().Id());
}

} // namespace

PointerDragSystem::PointerDragSystem(Scene& scene) : _scene(scene) {}

PointerDragSystem::~PointerDragSystem() = default;

GameObject* PointerDragSystem::PressTarget() const {
    if (!_press) {
        return nullptr;
    }
    for (const auto& object : _scene.Objects()) {
        if (object->Id() == _press->objectId && !object->IsDestroyed()) {
            return object.get();
        }
    }
    return nullptr;
}

void PointerDragSystem::Tick(const UiHitTest& overUi) {
    Engine& engine = _scene.GetEngine();
    if (engine.ActiveScene() != &_scene || Camera::Main(_scene) == nullptr) {
        _press.reset();
        return;
    }
    const Input& input = engine.Extension<Input>();
    const Vector2 pointer = input.MousePosition();
    // Released since the last frame, maybe pressed again already: the old press ends first.
    const bool stillHeld = input.State().held[0];
    if (_press && (input.GetMouseButtonUp(0) || !stillHeld)) {
        Move(pointer);
        End(pointer);
    }
    if (input.GetMouseButtonDown(0)) {
        Begin(pointer, overUi);
        if (!stillHeld) {
            _press.reset(); // down and up between two frames: a tap, nothing to drag
        }
        return;
    }
    Move(pointer);
}

GameObject* PointerDragSystem::PressableAt(Vector2 pointer, const UiHitTest& overUi) {
    auto* physics = _scene.FindExtension<PhysicsWorld2D>();
    const Camera* camera = Camera::Main(_scene);
    if ((overUi && overUi(pointer)) || physics == nullptr || camera == nullptr) {
        return nullptr;
    }
    const Vector2 world = camera->ScreenToWorldPoint({pointer.x, pointer.y, 0}).XY();
    const Collider2D* top = nullptr;
    for (const Collider2D* hit : physics->OverlapPoint(world)) {
        if (!hit->IsTrigger() && (top == nullptr || Above(*hit, *top))) {
            top = hit;
        }
    }
    for (const Transform* t = top != nullptr ? &top->GetTransform() : nullptr; t != nullptr;
         t = t->Parent()) {
        for (const auto& component : t->GetGameObject().Components()) {
            if (HandlerIn(*component) != nullptr) {
                return &t->GetGameObject();
            }
        }
    }
    return nullptr;
}

void PointerDragSystem::Begin(Vector2 pointer, const UiHitTest& overUi) {
    _press.reset();
    GameObject* target = PressableAt(pointer, overUi);
    if (target == nullptr) {
        return;
    }
    Press press;
    press.objectId = target->Id();
    for (const auto& component : target->Components()) {
        if (IDragHandler* handler = HandlerIn(*component)) {
            press.receivers.push_back({component.get(), handler});
        }
    }
    press.pressPosition = pointer;
    press.lastPosition = pointer;
    _press = std::move(press);
}

void PointerDragSystem::Move(Vector2 pointer) {
    if (!_press) {
        return;
    }
    if (!_press->dragging) {
        if ((pointer - _press->pressPosition).Magnitude() <= DragThreshold) {
            return;
        }
        _press->dragging = true;
        if (const auto data = Next(pointer); data && Send(Call::Begin, *data)) {
            Send(Call::Drag, *data);
        }
        return;
    }
    if (pointer == _press->lastPosition) {
        return;
    }
    if (const auto data = Next(pointer)) {
        Send(Call::Drag, *data);
    }
}

void PointerDragSystem::End(Vector2 pointer) {
    if (_press && _press->dragging) {
        if (const auto data = Next(pointer)) {
            Send(Call::End, *data);
        }
    }
    _press.reset();
}

GameObject* PointerDragSystem::LiveTarget() {
    GameObject* target = PressTarget();
    if (target != nullptr && target->ActiveInHierarchy() && Camera::Main(_scene) != nullptr) {
        bool any = false;
        for (Receiver& r : _press->receivers) {
            r.dropped = r.dropped || !Takes(*r.component);
            any = any || !r.dropped;
        }
        if (any) {
            return target;
        }
    }
    _press.reset();
    return nullptr;
}

std::optional<PointerEventData> PointerDragSystem::Next(Vector2 pointer) {
    const GameObject* target = LiveTarget();
    if (target == nullptr) {
        return std::nullopt;
    }
    const Camera& camera = *Camera::Main(_scene);
    const float depth = target->GetTransform().Position().z - camera.GetTransform().Position().z;
    PointerEventData data;
    data.position = pointer;
    data.pressPosition = _press->pressPosition;
    data.delta = pointer - _press->lastPosition;
    data.worldPosition = camera.ScreenToWorldPoint({pointer.x, pointer.y, depth});
    _press->lastPosition = pointer;
    return data;
}

bool PointerDragSystem::Send(Call call, const PointerEventData& data) {
    // Checked again before every handler: the one before may have destroyed, disabled or cancelled.
    for (size_t i = 0; LiveTarget() != nullptr; ++i) {
        if (i == _press->receivers.size()) {
            return true;
        }
        const Receiver r = _press->receivers[i];
        if (r.dropped) {
            continue;
        }
        // A handler may destroy its own object at once: keep its memory until it has returned.
        Scene::RemovalHold hold(_scene);
        const char* hook = call == Call::Begin ? "OnBeginDrag" : call == Call::Drag ? "OnDrag" : "OnEndDrag";
        _scene.Guard(*r.component, hook, [&r, call, &data] {
            switch (call) {
            case Call::Begin:
                r.handler->OnBeginDrag(data);
                break;
            case Call::Drag:
                r.handler->OnDrag(data);
                break;
            case Call::End:
                r.handler->OnEndDrag(data);
                break;
            }
        });
    }
    return false;
}

} // namespace Platform
