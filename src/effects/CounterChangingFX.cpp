/*
 * Enlarges the counter and shifts it left for `_expansionTime` seconds, then puts it back, either
 * once per Pop or over and over until StopPopping. Both ways share ExpandForTime. Start has to run
 * first, because it records the resting scale that pops return to.
 */
#include "effects/CounterChangingFX.h"

#include "platform/core/Transform.h"
#include "platform/scene/ComponentRegistry.h"

namespace Quillmere::MainMenu::Economy {

void CounterChangingFX::Declare(Platform::ComponentDeclaration<CounterChangingFX>& d) {
    d.Field("_counter", &CounterChangingFX::_counter);
    d.Field("_expansionTime", &CounterChangingFX::_expansionTime);
    d.Field("_expansionScale", &CounterChangingFX::_expansionScale);
}

void CounterChangingFX::Start() {
    _initialScale = Counter().LocalScale();
    _targetScale = {_expansionScale, _expansionScale, _initialScale.z};
}

void CounterChangingFX::Pop() {
    if (_expanding) {
        StopSequence(_expanding);
        // A stopped sequence never reaches its own restoring lines, so position and scale are put
        // back here. Without this the next pop would take the shifted position as its start, and
        // the counter would creep left.
        Counter().SetPosition(_expandingFrom);
        Counter().SetLocalScale(_initialScale);
        _expanding = {};
    }
    _expanding = StartSequence(ExpandForTime(true));
}

void CounterChangingFX::PopContinuously() { _popContinuoislyCoroutine = StartSequence(PopContinuouslyCoroutine()); }

void CounterChangingFX::StopPopping() { StopSequence(_popContinuoislyCoroutine); }

Platform::Sequence CounterChangingFX::ExpandForTime(bool kept) {
    const Platform::Vector3 startPosition = Counter().Position();
    if (kept) {
        _expandingFrom = startPosition;
    }
    // The shift is half the scale value: 1.2 moves the counter 0.6 to the left.
    Counter().SetPosition(startPosition - Platform::Vector3{_expansionScale * 0.5f, 0, 0});
    Counter().SetLocalScale(_targetScale);
    co_await Platform::WaitForSeconds(_expansionTime);
    Counter().SetPosition(startPosition);
    Counter().SetLocalScale(_initialScale);
    _expanding = {};
}

Platform::Sequence CounterChangingFX::PopContinuouslyCoroutine() {
    while (true) {
        StartSequence(ExpandForTime(false));
        // Slightly longer than one pop, so that the pop is due to restore the counter before the
        // next one reads its start position.
        co_await Platform::WaitForSeconds(_expansionTime + 0.01f);
    }
}

} // namespace Quillmere::MainMenu::Economy
