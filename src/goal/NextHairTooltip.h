#pragma once

#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/streams/Disposable.h"

#include <vector>

class Shavable;
namespace Platform {
class Transform;
}
namespace Quillmere::Gameplay::Rules {
class Borders;
}

namespace Quillmere::Goal {

class Hairs;
class TooltipArrow;

// Decides when the hint arrow shows and where it goes: three seconds after a drop that leaves hairs,
// the arrow appears 1.5 units from the player toward the farthest uncut hair; every drop report hides
// it and starts the wait again; a win or a loss stops the hint.
class NextHairTooltip {
public:
    static constexpr float TooltipAppearingTimer = 3.0f;
    static constexpr int RemainingHairsWhenTooltipAppears = 10;
    static constexpr float DistanceToPlayer = 1.5f;

    // Whatever it is given may go before it does: it then does nothing instead of reading freed memory.
    NextHairTooltip(Platform::Transform* camera, std::vector<Platform::Ref<Shavable>> hairs, TooltipArrow* arrow,
                    Gameplay::Rules::Borders& borders, Hairs& goal);

    void SetRemainingHairsCount(int count);
    void Disable();

    int RemainingHairs() const { return _remainingHairs; }
    bool Waiting() const { return _timer && !_timer.IsDisposed(); }
    bool Showing() const { return _tooltip && !_tooltip.IsDisposed(); }

private:
    void ShowTooltip();
    void UpdatePosition();
    bool GetNearestHairPosition(Platform::Vector3& position) const;
    Platform::Vector3 CalculateRadiusVector(Platform::Vector3 hair) const;
    Platform::Vector3 CalculatePosition(Platform::Vector3 hair) const;
    float CalculateRotation(Platform::Vector3 hair) const;

    const Platform::Ref<Platform::Transform> _player;
    const std::vector<Platform::Ref<Shavable>> _hairs;
    const Platform::Ref<TooltipArrow> _arrow;
    int _remainingHairs = 0;
    Platform::Vector3 _chosenNearestHair;
    Platform::SubscriptionBag _subscriptions;
    // Last: dropped first, so neither can call back into a half-destroyed hint.
    Platform::Disposable _timer;
    Platform::Disposable _tooltip;
};

} // namespace Quillmere::Goal
