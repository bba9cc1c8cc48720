#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Platform {
class SpriteRenderer;
} // namespace Platform

namespace Quillmere::MainMenu {

// The hand of the first-time perfume hint: after `_delay` seconds it shows on the bottle and glides
// in `_time` seconds to the destination, from wherever the bottle is in each frame; at the end it
// vanishes and the cycle starts again, until Hide. The hand is visible only while it glides.
class PerfumeTooltipFX final : public Platform::Component {
public:
    void SetDestination(Platform::Vector3 destination) { _destination = destination; }
    Platform::Vector3 Destination() const { return _destination; }
    void Show();
    // Stops the loop at once; the hand stays where it was, hidden.
    void Hide();
    bool Showing() const { return static_cast<bool>(_show); }

    static void Declare(Platform::ComponentDeclaration<PerfumeTooltipFX>& d);

protected:
    void Start() override;

private:
    Platform::Sequence ShowCoroutine();

    Platform::Ref<Platform::GameObject> _hand;
    Platform::Ref<Platform::GameObject> _perfume;
    float _time = 1;
    float _delay = 1;
    Platform::Ref<Platform::SpriteRenderer> _handSprite;
    Platform::Vector3 _destination;
    Platform::SequenceHandle _show;
};

} // namespace Quillmere::MainMenu
