#pragma once

#include "platform/core/Math.h"

#include <vector>

namespace Platform {

// Debug shapes that components draw for authoring (OnDrawGizmos). Recorded afresh every frame while
// on; a renderer may show them, and a headless test can count and place them.
class Gizmos {
public:
    enum class Kind { WireSphere, Line };
    struct Shape {
        Kind kind;
        Vector3 a;      // centre, or the line's start
        Vector3 b;      // the line's end
        float radius;   // spheres only
        Color color;
    };

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled) { _enabled = enabled; }

    void SetColor(Color color) { _color = color; }
    void DrawWireSphere(Vector3 center, float radius) { _shapes.push_back({Kind::WireSphere, center, {}, radius, _color}); }
    void DrawLine(Vector3 from, Vector3 to) { _shapes.push_back({Kind::Line, from, to, 0, _color}); }

    const std::vector<Shape>& Shapes() const { return _shapes; }
    void Clear() {
        _shapes.clear();
        _color = Color::White();
    }

private:
    bool _enabled = false;
    Color _color = Color::White();
    std::vector<Shape> _shapes;
};

} // namespace Platform
