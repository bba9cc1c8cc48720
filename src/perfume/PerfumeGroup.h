#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <vector>

namespace Quillmere::MainMenu {

class ClickFX;
class DraggablePerfume;

// The bottles of the finale as one: a drop of any of them in the zone is one PerfumeChosen with that
// bottle's colour. The bottles are subscribed once, in array order, when the group first starts,
// which comes before any bottle can be dragged (the group's object is shown before the choice).
class PerfumeGroup final : public Platform::Component {
public:
    // Gives every bottle the click of its begin-drag; the composition root's first wiring step.
    void Construct(Platform::Ref<ClickFX> click);
    Platform::EventView<Platform::Color> PerfumeChosen() { return _perfumeChosen; }
    const std::vector<Platform::Ref<DraggablePerfume>>& Perfumes() const { return _perfumes; }

    static void Declare(Platform::ComponentDeclaration<PerfumeGroup>& d);

protected:
    void Start() override;

private:
    std::vector<Platform::Ref<DraggablePerfume>> _perfumes;
    Platform::Event<Platform::Color> _perfumeChosen;
    Platform::SubscriptionBag _subscriptions;
};

} // namespace Quillmere::MainMenu
