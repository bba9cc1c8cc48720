#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <string>

namespace Platform {
class Text;
}
namespace Quillmere::MainMenu::Monsters {
class Levels;
}
namespace Quillmere::Goal {
class Hairs;
}

namespace Quillmere::MainMenu::Presentation {

// The caption that tells which level this is, "Level 3", from the stored level number (counted from
// 1, as the player counts) when the scene is wired. A win raises the stored number, but the label
// keeps the level being played until the next one loads. The pill leaves with the last hair: the
// finale says "Level complete" itself and needs the top row for its caption.
class LevelLabelFX final : public Platform::Component {
public:
    // Reads the level once; `levels` is not kept. `goal` lives in the same scene.
    void Construct(const Monsters::Levels* levels, Goal::Hairs* goal);

    // `format` with every "{0}" replaced by `level` in decimal.
    static std::string Format(const std::string& format, int level);

    static void Declare(Platform::ComponentDeclaration<LevelLabelFX>& d);

private:
    Platform::Ref<Platform::Text> _label;
    std::string _format = "Level {0}";
    Platform::Subscription _completed;
};

} // namespace Quillmere::MainMenu::Presentation
