#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Platform {

class Scene;

// An orthographic camera looking down -z from its object's position; the view never turns. Its
// aspect is the camera system's screen size. The orthographic size is authored for the project's
// design shape (portrait 9:16): on a screen narrower than that the view grows taller so the design
// width still shows; on a wider one it shows more at the sides. The whole play area is always seen. Viewport
// points run from (0, 0) at the bottom left to (1, 1) at the top right; screen points are pixels with y up
// from the bottom. The z of a viewport or screen point is the distance in front of the camera, as for a world
// point.
class Camera final : public Component {
public:
    static void Declare(ComponentDeclaration<Camera>& d);

    // The main camera: the first created enabled camera on an active object of `scene`; null if none.
    static Camera* Main(const Scene& scene);

    // Half the view's height in world units.
    float OrthographicSize() const { return _orthographicSize; }
    void SetOrthographicSize(float size) { _orthographicSize = size; }
    Color BackgroundColor() const { return _backgroundColor; }
    void SetBackgroundColor(Color color) { _backgroundColor = color; }

    // Width over height of the screen.
    float Aspect() const;
    // Half the height actually seen: the orthographic size, or more on a screen narrower than the design.
    float ViewHalfHeight() const;
    // Half the width and height seen at `orthographicSize` on `screen` for a project designed for `design`
    // (pixels both): what a camera of that size shows, for a shot that is not yet on one.
    static Vector2 ViewHalfSize(float orthographicSize, Vector2 screen, Vector2 design);
    Vector2 ScreenSize() const;

    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    // The world rectangle it sees.
    Bounds2D ViewRect() const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    float _orthographicSize = 5;
    Color _backgroundColor = {0.19f, 0.3f, 0.47f, 1};
};

} // namespace Platform
