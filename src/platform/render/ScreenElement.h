#pragma once

namespace Platform {

class Component;
struct DrawList;

// What draws in screen space over the world (the UI's images and captions): it registers with the
// scene's RenderStage while awake, and the stage asks it for its commands in hierarchy order.
class ScreenElement {
public:
    // The component it is: its place on its object and in the hierarchy orders it, and it draws only
    // while active and enabled.
    virtual const Component& ElementComponent() const = 0;
    // Appends its commands, in pixels of a target of out.width x out.height, clipped to `out.Target()`.
    virtual void EmitScreen(DrawList& out) const = 0;

protected:
    ScreenElement() = default;
    ~ScreenElement() = default;
    ScreenElement(const ScreenElement&) = default;
    ScreenElement& operator=(const ScreenElement&) = default;
};

} // namespace Platform
