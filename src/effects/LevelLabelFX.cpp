#include "effects/LevelLabelFX.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Translations.h"
#include "platform/ui/Text.h"

#include "data/Levels.h"
#include "goal/Hairs.h"
#include "utilities/FillSlot.h"

namespace Quillmere::MainMenu::Presentation {

void LevelLabelFX::Declare(Platform::ComponentDeclaration<LevelLabelFX>& d) {
    d.Field("_label", &LevelLabelFX::_label).NotNull();
    d.Field("_format", &LevelLabelFX::_format);
}

std::string LevelLabelFX::Format(const std::string& format, int level) {
    return FillSlot(format, std::to_string(level));
}

void LevelLabelFX::Construct(const Monsters::Levels* levels, Goal::Hairs* goal) {
    _label->SetText(Format(GetScene().GetEngine().Extension<Platform::Translations>().Translate(_format), levels->GetLevel()));
    _completed = goal->Completed().Subscribe([this] { GetGameObject().SetActive(false); });
}

} // namespace Quillmere::MainMenu::Presentation
