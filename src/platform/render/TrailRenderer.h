#pragma once

#include "platform/core/Math.h"
#include "platform/render/StrokeRenderer.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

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
    void Clear();

    // Oldest first.
    const std::deque<TrailSample>& Samples() const { return _samples; }
    int PositionCount() const { return static_cast<int>(_samples.size()); }

    // The samples and the object's position, grown by half the wider end. Kept as the samples come
    // and go, since a moving trail's bounds are asked for every frame.
    Bounds2D WorldBounds() const override;
    // From the object back through its samples, newest first.
    void Emit(const WorldView& view, DrawList& out) const override;

protected:
    void PrepareFrame(double gameTime) override;

private:
    // The least of a window of values that come in at the back and leave at the front (by Before;
    // std::greater gives the largest), in amortised constant time: it keeps only the values that can
    // still become the least, each with the number of its sample, from `head` on.
    template <class Before>
    struct WindowExtreme {
        std::vector<std::pair<uint64_t, float>> candidates;
        size_t head = 0;
        void Push(uint64_t sample, float value) {
            while (candidates.size() > head && !Before{}(candidates.back().second, value)) {
                candidates.pop_back();
            }
            if (head > 0 && head == candidates.size()) {
                candidates.clear();
                head = 0;
            }
            candidates.emplace_back(sample, value);
        }
        void Drop(uint64_t sample) {
            if (candidates.size() > head && candidates[head].first == sample) {
                ++head;
                // Now and then, the spent front goes for good.
                if (head >= 64 && head * 2 >= candidates.size()) {
                    candidates.erase(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(head));
                    head = 0;
                }
            }
        }
        float Value() const { return candidates[head].second; }
    };
    void PushSample(const TrailSample& sample);
    void DropOldest();

    float _time = 1.0f;
    bool _emitting = true;
    std::deque<TrailSample> _samples;
    // The number of the oldest sample (each one taken gets the next), and the samples' extremes.
    uint64_t _oldestSample = 0;
    WindowExtreme<std::less<float>> _minX, _minY;
    WindowExtreme<std::greater<float>> _maxX, _maxY;
    // The object's position for the transform's version it was read at: the sample taken in a frame
    // and the bounds asked for right after it need it once.
    Vector3 Position() const;
    mutable Vector3 _position{};
    mutable uint64_t _positionVersion = 0;
    mutable bool _positionKnown = false;
};

} // namespace Platform
