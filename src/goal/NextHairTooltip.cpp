/*
 * Times and steers the hint arrow. A drop count cancels the running hint and starts a new wait;
 * when the wait ends, one uncut hair is chosen, and a per-frame stream keeps the arrow beside the
 * moving player, pointing by that same hair. The choice stays fixed until the next count arrives.
 */
#include "goal/NextHairTooltip.h"

#include "goal/Hairs.h"
#include "goal/Shavable.h"
#include "goal/TooltipArrow.h"
#include "platform/core/Log.h"
#include "platform/core/StreamHub.h"
#include "platform/core/Transform.h"
#include "player/Borders.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace Quillmere::Goal {

using Platform::Vector3;

NextHairTooltip::NextHairTooltip(Platform::Transform* camera, std::vector<Platform::Ref<Shavable>> hairs,
                                 TooltipArrow* arrow, Gameplay::Rules::Borders& borders, Hairs& goal)
    : _player(camera), _hairs(std::move(hairs)), _arrow(arrow) {
    // Made first, so the first to hear of a loss or a win.
    _subscriptions += borders.Lost().Subscribe([this] { Disable(); });
    _subscriptions += goal.Completed().Subscribe([this] { Disable(); });
}

void NextHairTooltip::SetRemainingHairsCount(int count) {
    _remainingHairs = count;
    // Both streams end before a new wait starts, so at most one timer is pending and no old update
    // moves the hidden arrow.
    _tooltip.Dispose();
    _timer.Dispose();
    if (!_arrow) {
        return;
    }
    if (_arrow->Shown()) {
        _arrow->Hide();
    }
    // At zero no hair is left to point at, so no wait starts.
    if (count != 0) {
        _timer = Platform::Streams::Timer(*_arrow, TooltipAppearingTimer).Subscribe([this](const int64_t&) { ShowTooltip(); });
    }
}

// Stops the streams only; a later nonzero count arms the hint again.
void NextHairTooltip::Disable() {
    _tooltip.Dispose();
    _timer.Dispose();
}

void NextHairTooltip::ShowTooltip() {
    Vector3 hair;
    if (!GetNearestHairPosition(hair)) {
        // Every hair left was cut a moment ago; its drop report comes within 0.2 s and rearms.
        return;
    }
    _chosenNearestHair = hair;
    // Show goes first: the arrow throws if it is given a position or rotation while hidden.
    _arrow->Show();
    _arrow->ShowInPosition(CalculatePosition(hair));
    _arrow->ShowInRotation(CalculateRotation(hair));
    _tooltip = Platform::Streams::EveryUpdate(*_arrow).Subscribe([this](const int64_t&) { UpdatePosition(); });
}

void NextHairTooltip::UpdatePosition() {
    if (!_player) {
        return;
    }
    _arrow->ShowInPosition(CalculatePosition(_chosenNearestHair));
    _arrow->ShowInRotation(CalculateRotation(_chosenNearestHair));
}

// Returns false and leaves the position untouched when the player is gone or no uncut hair
// remains. With distances 2, 5 and 5, the first of the two at 5 is taken.
bool NextHairTooltip::GetNearestHairPosition(Vector3& position) const {
    // The farthest uncut hair, not the nearest; equal distances keep the list's order.
    struct Candidate {
        Vector3 position;
        float distance;
    };
    std::vector<Candidate> candidates;
    if (!_player) {
        return false;
    }
    const Vector3 player = _player->Position();
    for (const auto& ref : _hairs) {
        // A hair destroyed in play is no longer on the face.
        const Shavable* hair = ref.Get();
        if (hair != nullptr && !hair->IsShaved()) {
            const Vector3 p = hair->GetTransform().Position();
            candidates.push_back({p, Vector3::Distance(p, player)});
        }
    }
    if (candidates.empty()) {
        return false;
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distance > b.distance; });
    position = candidates.front().position;
    return true;
}

// Unit vector from the hair to the player, or zero when they practically coincide, which avoids
// dividing by zero.
Vector3 NextHairTooltip::CalculateRadiusVector(Vector3 hair) const {
    const Vector3 d = _player->Position() - hair;
    const float length = d.Magnitude();
    return length > 0.00001f ? d / length : Vector3{0, 0, 0};
}

// With the player at (0, 0, 0) and the hair at (3, 4, 0), the radius vector is (-0.6, -0.8, 0), so
// the arrow's place is (0.9, 1.2, 0).
Vector3 NextHairTooltip::CalculatePosition(Vector3 hair) const {
    const Vector3 r = CalculateRadiusVector(hair);
    _arrow->GetLog().Message(fmt::format("Radius vector: ({:.2f}, {:.2f}, {:.2f})", r.x, r.y, r.z));
    return _player->Position() - r * DistanceToPlayer;
}

// The angle runs from hair to player, opposite to the side the arrow stands on: the same example
// gives about -127 degrees. A zero vector gives 0.
float NextHairTooltip::CalculateRotation(Vector3 hair) const {
    const Vector3 r = CalculateRadiusVector(hair);
    return std::atan2(r.y, r.x) * Platform::Mathf::Rad2Deg;
}

} // namespace Quillmere::Goal
