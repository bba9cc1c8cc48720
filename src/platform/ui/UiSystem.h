#pragma once

#include "platform/core/Extension.h"
#include "platform/core/Math.h"

#include <vector>

namespace Platform {

class Button;
class Image;
class Scene;

// Taps on one scene's UI. Made on first use by a canvas, an image or a button of a running scene; the
// runtime's InputStage ticks it after Input has read the frame and before world drags, so clicks are
// handled (and PointerOverUi answers for this frame) before any component's Update. Only while its
// scene is the active one.
//
// Draw order, which decides what is on top: root objects in creation order, each followed by its
// children depth first in sibling order; the last image drawn under the pointer is the one hit.
// Only the primary button (0) is used.
class UiSystem final : public Extension {
public:
    explicit UiSystem(Scene& scene);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // The top-most enabled raycast-target image on an active object under `screenPoint`, or null.
    Image* Raycast(Vector2 screenPoint) const;
    // Whether the pointer is over an image that catches taps: game code should leave such taps alone.
    bool PointerOverUi() const;
    // The button holding the current press, or null.
    Button* Pressed() const { return _pressed; }

    // The Input stage; the runtime's InputStage calls it.
    void Tick();

private:
    friend class Button;
    friend class Image;
    void Forget(Button& button);
    // Images that woke in this scene, so that a raycast looks at them only, not at every object.
    void Add(Image& image) { _images.push_back(&image); }
    void Remove(Image& image);
    // The button that would take a press at `screenPoint`; null when none or when something else is on top.
    Button* PressableAt(Vector2 screenPoint) const;

    Scene& _scene;
    Button* _pressed = nullptr;
    std::vector<Image*> _images;
};

} // namespace Platform
