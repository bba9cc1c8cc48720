#include "platform/ui/UiSystem.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Platform {

namespace {
// Depth first in draw order; inactive subtrees draw nothing and catch nothing.
void TopMostUnder(const GameObject& object, Vector2 point, Image*& hit) {
    if (!object.ActiveInHierarchy()) {
        return;
    }
    if (const auto* rect = object.GetComponent<RectTransform>()) {
        for (Image* image : object.GetComponents<Image>()) {
            const Bounds2D drawn = rect->DrawnRect();
            // A rect scaled to nothing (a closed panel) catches nothing, not even at its pivot.
            if (image->Enabled() && image->RaycastTarget() && drawn.Size().x > 0 && drawn.Size().y > 0 &&
                drawn.Contains(point)) {
                hit = image;
            }
        }
    }
    for (const Transform* child : object.GetTransform().Children()) {
        TopMostUnder(child->GetGameObject(), point, hit);
    }
}
} // namespace

UiSystem::UiSystem(Scene& scene) : _scene(scene) {}

UiSystem::~UiSystem() = default;

Image* UiSystem::Raycast(Vector2 screenPoint) const {
    Image* hit = nullptr;
    for (const GameObject* root : _scene.RootObjects()) {
        TopMostUnder(*root, screenPoint, hit);
    }
    return hit;
}

bool UiSystem::PointerOverUi() const {
    return _scene.IsLive() && Raycast(_scene.GetEngine().Extension<Input>().MousePosition()) != nullptr;
}

Button* UiSystem::PressableAt(Vector2 screenPoint) const {
    Image* hit = Raycast(screenPoint);
    if (hit == nullptr) {
        return nullptr;
    }
    Button* button = hit->GetGameObject().GetComponent<Button>();
    return button != nullptr && button->AcceptsPress() ? button : nullptr;
}

void UiSystem::Forget(Button& button) {
    if (_pressed == &button) {
        _pressed = nullptr;
    }
}

void UiSystem::Tick() {
    Engine& engine = _scene.GetEngine();
    if (engine.ActiveScene() != &_scene) {
        return;
    }
    const Input& input = engine.Extension<Input>();
    const Vector2 pointer = input.MousePosition();
    if (input.GetMouseButtonDown(0)) {
        _pressed = PressableAt(pointer);
    }
    if (input.GetMouseButtonUp(0) && _pressed != nullptr) {
        Button* button = _pressed;
        _pressed = nullptr;
        if (PressableAt(pointer) == button) {
            // A listener may destroy objects, this button's included.
            Scene::RemovalHold hold(_scene);
            _scene.Guard(*button, "OnClick", [button] { button->_onClick.Invoke(); });
        }
    }
}

} // namespace Platform
