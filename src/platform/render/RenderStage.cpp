#include "platform/render/RenderStage.h"

#include "platform/cameras/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/Renderer.h"
#include "platform/render/ScreenElement.h"

#include <algorithm>

namespace Platform {

namespace {

// Root's creation id, then 1 + the sibling index of each object down to this one, then 0 and the
// component's index on it: compared as sequences, an object's own components come before its children
// (pre-order), and children in sibling order.
void HierarchyPath(const Component& c, std::vector<uint64_t>& path) {
    path.clear();
    const GameObject& object = c.GetGameObject();
    const auto& components = object.Components();
    const auto at = std::find_if(components.begin(), components.end(),
                                 [&c](const auto& owned) { return owned.get() == &c; });
    path.push_back(static_cast<uint64_t>(at - components.begin()));
    path.push_back(0);
    const Transform* t = &object.GetTransform();
    for (; t->Parent() != nullptr; t = t->Parent()) {
        path.push_back(1 + static_cast<uint64_t>(t->SiblingIndex()));
    }
    path.push_back(t->GetGameObject().Id());
    std::reverse(path.begin(), path.end());
}
} // namespace

RenderStage::RenderStage(Scene& scene) : _scene(scene) {}

RenderStage::~RenderStage() = default;

void RenderStage::Add(Renderer& r) {
    const GameObject& object = r.GetGameObject();
    const auto& components = object.Components();
    const auto at = std::find_if(components.begin(), components.end(),
                                 [&r](const auto& owned) { return owned.get() == &r; });
    r._drawObject = object.Id();
    r._drawIndex = static_cast<uint64_t>(at - components.begin());
    _renderers.Add(r);
}

void RenderStage::SortRenderers() {
    auto& items = _renderers.items;
    const auto before = [](const Renderer* a, const Renderer* b) {
        if (a->SortingOrder() != b->SortingOrder()) {
            return a->SortingOrder() < b->SortingOrder();
        }
        return a->_drawObject != b->_drawObject ? a->_drawObject < b->_drawObject : a->_drawIndex < b->_drawIndex;
    };
    if (!std::is_sorted(items.begin(), items.end(), before)) {
        // Stable: two renderers can tie on everything only after a component before them went.
        std::stable_sort(items.begin(), items.end(), before);
        ++_sorts;
    }
}

void RenderStage::SortElements() {
    auto& items = _elements.items;
    _paths.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        HierarchyPath(items[i]->ElementComponent(), _paths[i]);
    }
    bool sorted = true;
    for (size_t i = 1; i < items.size() && sorted; ++i) {
        sorted = !(_paths[i] < _paths[i - 1]);
    }
    if (sorted) {
        return;
    }
    std::vector<size_t> order(items.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [this](size_t a, size_t b) { return _paths[a] < _paths[b]; });
    std::vector<ScreenElement*> sortedItems;
    std::vector<std::vector<uint64_t>> sortedPaths;
    for (size_t i : order) {
        sortedItems.push_back(items[i]);
        sortedPaths.push_back(std::move(_paths[i]));
    }
    items = std::move(sortedItems);
    _paths = std::move(sortedPaths);
    ++_sorts;
}

void RenderStage::Build(DrawList& out, int width, int height) {
    // Drawn after the frame too (the window, screenshots): the same poses as the camera stage's.
    DrawnPoses::Shown drawn(_scene.Poses());
    const Camera* camera = Camera::Main(_scene);
    out.Clear(width, height, camera != nullptr ? camera->BackgroundColor() : Color::Black());
    if (camera != nullptr && height > 0) {
        SortRenderers();
        const Vector3 eye = camera->GetTransform().Position();
        const WorldView view{eye.XY(), static_cast<float>(height) / (2 * camera->ViewHalfHeight()), width, height};
        _renderers.Each([&](Renderer& r) {
            if (r.IsActiveAndEnabled()) {
                r.Emit(view, out);
            }
        });
    }
    SortElements();
    _elements.Each([&](ScreenElement& e) {
        if (e.ElementComponent().IsActiveAndEnabled()) {
            e.EmitScreen(out);
        }
    });
}

} // namespace Platform
