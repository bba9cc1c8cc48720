#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/ComponentDeclarationFwd.h"
#include "platform/ui/RectTransform.h"

namespace Quillmere::MainMenu::Economy {

// Pops the coin counter: briefly larger and shifted left, then back at rest.
class CounterChangingFX final : public Platform::Component {
public:
    static void Declare(Platform::ComponentDeclaration<CounterChangingFX>& d);

    void Pop();
    void PopContinuously();
    void StopPopping();

protected:
    void Start() override;

private:
    // `kept` marks the pop started by Pop, whose start position a later Pop must restore.
    Platform::Sequence ExpandForTime(bool kept);
    Platform::Sequence PopContinuouslyCoroutine();
    Platform::Transform& Counter() const { return _counter->GetTransform(); }

    Platform::Ref<Platform::RectTransform> _counter;
    float _expansionTime = 0;
    float _expansionScale = 1;
    Platform::SequenceHandle _expanding;
    Platform::Vector3 _targetScale;
    Platform::Vector3 _initialScale;
    Platform::SequenceHandle _popContinuoislyCoroutine;
    // The kept pop's remembered position, which dies with its sequence frame when it is stopped.
    Platform::Vector3 _expandingFrom;
};

} // namespace Quillmere::MainMenu::Economy
