#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Layers.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <vector>

namespace Quillmere {
class IClickingController;
class LooseTrigger;
} // namespace Quillmere

namespace Quillmere::Gameplay::Rules {

// The border rule: after every handled tap each border piece is asked whether a barber stands on
// it; the first that says so ends the attempt. Further detections within 0.3 s are dropped.
class Borders final : public Platform::Component {
public:
    static constexpr float DelayTillReceivingNextLoose = 0.3f;

    void Construct(IClickingController* clickingController);
    Platform::EventView<> Lost() { return _lost; }
    const std::vector<Platform::Ref<LooseTrigger>>& Pieces() const { return _loose; }

    static void Declare(Platform::ComponentDeclaration<Borders>& d);

protected:
    void OnDisable() override;
    void OnValidate() override;

private:
    void RegisterPosition();
    void OnLooseDetected();
    Platform::Sequence StartIgnorance();

    IClickingController* _clickingController = nullptr;
    bool _ignoring = false;
    std::vector<Platform::Ref<LooseTrigger>> _loose;
    Platform::LayerMask _layer;
    Platform::Event<> _lost;
    Platform::SubscriptionBag _subscriptions;
};

} // namespace Quillmere::Gameplay::Rules
