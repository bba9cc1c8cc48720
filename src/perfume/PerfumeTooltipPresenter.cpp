#include "perfume/PerfumeTooltipPresenter.h"

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/scene/ComponentRegistry.h"

#include "perfume/PerfumeTooltipFX.h"

namespace Quillmere::MainMenu {

void PerfumeTooltipPresenter::Declare(Platform::ComponentDeclaration<PerfumeTooltipPresenter>& d) {
    d.Field("_fx", &PerfumeTooltipPresenter::_fx);
}

void PerfumeTooltipPresenter::Construct(Platform::Ref<Platform::Transform> destination) { _destination = destination; }

bool PerfumeTooltipPresenter::TryShow() {
    Platform::PlayerPrefs& prefs = GetEngine().Prefs();
    if (prefs.HasKey(TooltipShownKey)) {
        return false;
    }
    _launched = true;
    // No save of its own: the hint is a courtesy, not worth a write to disk.
    prefs.SetInt(TooltipShownKey, 1);
    _fx->SetDestination(_destination->Position());
    _fx->Show();
    return true;
}

bool PerfumeTooltipPresenter::TryHide() {
    if (!_launched) {
        return false;
    }
    _fx->Hide();
    _launched = false;
    return true;
}

} // namespace Quillmere::MainMenu
