#include "effects/LevelLabelFX.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Text.h"

#include "data/Levels.h"
#include "goal/Hairs.h"

namespace Quillmere::MainMenu::Presentation {

void LevelLabelFX::Declare(Platform::ComponentDeclaration<LevelLabelFX>& d) {
    d.Field("_label", &LevelLabelFX::_label).NotNull();
    d.Field("_format", &LevelLabelFX::_format);
}

std::string LevelLabelFX::Format(const std::string& format, int level) {
    static constexpr std::string_view Slot = "{0}";
    const std::string number = std::to_string(level);
    std::string out;
    size_t from = 0;
    for (size_t at = format.find(Slot); at != std::string::npos; at = format.find(Slot, from)) {
        out.append(format, from, at - from).append(number);
        from = at + Slot.size();
    }
    return out.append(format, from);
}

void LevelLabelFX::Construct(const Monsters::Levels* levels, Goal::Hairs* goal) {
    _label->SetText(Format(_format, levels->GetLevel()));
    _completed = goal->Completed().Subscribe([this] { GetGameObject().SetActive(false); });
}

} // namespace Quillmere::MainMenu::Presentation
