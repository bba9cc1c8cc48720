/*
 * Hands the click to each bottle and merges their drops into one event, so listeners need only the
 * group.
 */
#include "perfume/PerfumeGroup.h"

#include "platform/scene/ComponentRegistry.h"

#include "effects/ClickFX.h"
#include "perfume/DraggablePerfume.h"

namespace Quillmere::MainMenu {

void PerfumeGroup::Declare(Platform::ComponentDeclaration<PerfumeGroup>& d) {
    d.Field("_perfumes", &PerfumeGroup::_perfumes);
}

void PerfumeGroup::Construct(Platform::Ref<ClickFX> click) {
    for (const auto& perfume : _perfumes) {
        perfume->Construct(click);
    }
}

void PerfumeGroup::Start() {
    for (const auto& perfume : _perfumes) {
        // The handler captures `this`, so its subscription is kept in the group's own bag.
        _subscriptions +=
            perfume->DroppedInZone().Subscribe([this](Platform::Color color) { _perfumeChosen.Raise(color); });
    }
}

} // namespace Quillmere::MainMenu
