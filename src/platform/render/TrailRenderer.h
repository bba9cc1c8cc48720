#pragma once

#include "platform/core/Math.h"
#include "platform/render/StrokeRenderer.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <deque>

namespace Platform {

struct TrailSample {
    Vector3 point; // world
    double time;   // game clock at which it was taken
};

// A strip behind a moving object: one sample of its world position per frame while emitting and
// enabled (taken in the camera stage, after everything moved), each dropped `_time` game seconds
// after it was taken. Not emitting keeps the samples it has until they age out.
class TrailRenderer final : public StrokeRenderer {
public:
    static void Declare(ComponentDeclaration<TrailRenderer>& d);
    TrailRenderer() { _preparesFrames = true; }

    // Seconds a sample lives (named so as not to hide Component::Time, the clock).
    float TrailTime() const { return _time; }
    void SetTrailTime(float seconds) { _time = seconds; }
    bool Emitting() const { return _emitting; }
    void SetEmitting(bool emitting) { _emitting = emitting; }
    // Drops every sample at once.
    void Clear() { _samples.clear(); }

    // Oldest first.
    const std::deque<TrailSample>& Samples() const { return _samples; }
    int PositionCount() const { return static_cast<int>(_samples.size()); }

    // The samples and the object's position, grown by half the wider end.
    Bounds2D WorldBounds() const override;
    // From the object back through its samples, newest first.
    void Emit(const WorldView& view, DrawList& out) const override;

protected:
    void PrepareFrame(double gameTime) override;

private:
    float _time = 1.0f;
    bool _emitting = true;
    std::deque<TrailSample> _samples;
};

} // namespace Platform
