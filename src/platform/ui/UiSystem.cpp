#include "platform/ui/UiSystem.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Platform {

namespace {
// Where a component comes in the draw order, compared as a sequence: its root's place (roots draw
// in creation order, which is id order), one past its sibling index at each level down, a 0 that
// puts an object before all of its children, then its place among the object's components.
void DrawOrderKey(const GameObject& object, size_t componentIndex, std::vector<uint64_t>& key) {
    key.clear();
    key.push_back(componentIndex);
    key.push_back(0);
    const Transform* t = &object.GetTransform();
    for (; t->Parent() != nullptr; t = t->Parent()) {
        key.push_back(static_cast<uint64_t>(t->SiblingIndex()) + 1);
    }
    key.push_back(t->GetGameObject().Id());
    std::reverse(key.begin(), key.end());
}

size_t IndexOnObject(const Component& c) {
    const auto& all = c.GetGameObject().Components();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].get() == &c) {
            return i;
        }
    }
    return all.size();
}
} // namespace

UiSystem::UiSystem(Scene& scene) : _scene(scene) {}

UiSystem::~UiSystem() = default;

void UiSystem::Remove(Image& image) { std::erase(_images, &image); }

Image* UiSystem::Raycast(Vector2 screenPoint) const {
    Image* hit = nullptr;
    std::vector<uint64_t> hitKey;
    std::vector<uint64_t> key;
    for (Image* image : _images) {
        const GameObject& object = image->GetGameObject();
        if (image->IsDestroyed() || !image->Enabled() || !image->RaycastTarget() || object.IsDestroyed() ||
            !object.ActiveInHierarchy()) {
            continue;
        }
        const auto* rect = object.GetComponent<RectTransform>();
        if (rect == nullptr) {
            continue;
        }
        const Bounds2D drawn = rect->DrawnRect();
        // A rect scaled to nothing (a closed panel) catches nothing, not even at its pivot.
        if (!(drawn.Size().x > 0 && drawn.Size().y > 0 && drawn.Contains(screenPoint))) {
            continue;
        }
        // The last drawn is on top; of two images on one object, the later component.
        DrawOrderKey(object, IndexOnObject(*image), key);
        if (hit == nullptr || hitKey < key) {
            hit = image;
            hitKey.swap(key);
        }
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
