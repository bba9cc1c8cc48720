#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform {
class LineRenderer;
}
namespace Quillmere {
class Rotation;
}

namespace Quillmere::Core::Presentation::Line {

// The least distance to a ring as RingGlowFX::NearestDistance gives it, to the bit, looking only at
// the runs of segments whose box could hold a nearer point: the ring stays put while the barber
// walks round it every frame. Keeps its own copy of the ring; Reset when the ring's points change.
class NearestOnRing {
public:
    void Reset(const std::vector<Platform::Vector3>& ring);
    float Distance(Platform::Vector3 point) const;

private:
    struct Run {
        size_t first = 0; // segments first .. last-1 end at points first+1 .. last
        size_t last = 0;
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
    };
    std::vector<Platform::Vector3> _ring;
    std::vector<Run> _runs;
    mutable std::vector<double> _lowest;
};

// Warns of the border ring: as the orbiting barber nears the level monster's outline, the outline's
// colour goes toward `_glowColor` and its width toward `_glowWidth`, eased over `_easeTime`. Only the
// colour's red, green and blue and the width are written, so the outline's blinking, which owns the
// alpha, goes on as before. Far from the ring, or while the pair does not orbit, the outline is as
// its template made it.
class RingGlowFX final : public Platform::Component {
public:
    // Reads the outline's own colour and width as its rest look.
    void Construct(Platform::LineRenderer* outline, Rotation* barbers);

    // The least distance in the plane from `point` to the strip through `ring`'s points; a very large
    // number for an empty ring.
    static float NearestDistance(const std::vector<Platform::Vector3>& ring, Platform::Vector3 point);
    // 0 at `far` or beyond, 1 at `near` or closer, smooth between.
    static float ClosenessAt(float distance, float near, float far);

    // The eased closeness the outline shows now, 0..1.
    float Closeness() const { return _closeness; }
    // The orbiting barber's distance to the ring at the latest frame; large while nobody orbits.
    float Distance() const;

    static void Declare(Platform::ComponentDeclaration<RingGlowFX>& d);

protected:
    void Update() override;

private:
    void Apply();

    float _nearDistance = 0.2f;
    float _farDistance = 0.8f;
    Platform::Color _glowColor = Platform::Color::White();
    float _glowWidth = 0.16f;
    float _easeTime = 0.08f;
    Platform::Ref<Platform::LineRenderer> _outline;
    Platform::Ref<Rotation> _barbers;
    Platform::Color _restStart;
    Platform::Color _restEnd;
    float _restStartWidth = 0;
    float _restEndWidth = 0;
    float _closeness = 0;
    // Worked out when asked for, on a frame the barber was known to be beyond the glow's reach.
    mutable float _distance = 0;
    mutable bool _distanceOwed = false;
    Platform::Vector3 _owedAt;
    // Where the distance was last worked out, and what it was: it changes no faster than the
    // barber walks, so the frames that cannot reach the glow are passed over.
    Platform::Vector3 _anchor;
    float _anchorDistance = 0;
    bool _anchorKnown = false;
    NearestOnRing _nearest;
    uint64_t _ringStamp = 0;
    bool _ringKnown = false;
};

} // namespace Quillmere::Core::Presentation::Line
