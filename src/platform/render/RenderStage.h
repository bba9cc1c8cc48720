#pragma once

#include "platform/core/Extension.h"
#include "platform/core/Roster.h"
#include "platform/render/DrawList.h"

#include <cstdint>
#include <vector>

namespace Platform {

class Renderer;
class Scene;
class ScreenElement;

// Turns one scene into a DrawList. World renderers and screen elements register while awake; nothing
// is found by walking the scene. Order of the list:
//   1. world renderers by sorting order, ties in creation order: objects as created, then components
//      in their order on an object (objects may wake in another order: a copied template's do);
//   2. screen elements in hierarchy order: root objects by creation, each followed by its children
//      depth first in sibling order, components in their order on an object.
// Commands wholly outside their clip (the target) are left out. Sorting happens only on a frame whose
// order changed, so a steady scene is walked once and not sorted.
class RenderStage final : public Extension {
public:
    explicit RenderStage(Scene& scene);
    ~RenderStage() override;
    RenderStage(const RenderStage&) = delete;
    RenderStage& operator=(const RenderStage&) = delete;

    // The frame as the main camera sees it on a target of width x height pixels; the camera system's
    // screen size should be that size already. Without a main camera: black, and the screen elements.
    void Build(DrawList& out, int width, int height);

    int RendererCount() const { return static_cast<int>(_renderers.items.size()); }
    int ElementCount() const { return static_cast<int>(_elements.items.size()); }
    // Times the world order or the screen order had to be sorted again.
    int Sorts() const { return _sorts; }

    void Add(Renderer& r);
    void Remove(Renderer& r) { _renderers.Remove(r); }
    void Add(ScreenElement& e) { _elements.Add(e); }
    void Remove(ScreenElement& e) { _elements.Remove(e); }

private:
    void SortRenderers();
    void SortElements();

    Scene& _scene;
    Roster<Renderer> _renderers;
    Roster<ScreenElement> _elements;
    int _sorts = 0;
    // Each element's place in the hierarchy, parallel to _elements.items, made again every frame (an
    // object may change parent at any time) into kept buffers.
    std::vector<std::vector<uint64_t>> _paths;
};

} // namespace Platform
