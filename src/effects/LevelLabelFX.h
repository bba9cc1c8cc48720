#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <string>

namespace Platform {
class Text;
}
namespace Quillmere::MainMenu::Monsters {
class Levels;
}

namespace Quillmere::MainMenu::Presentation {

// The caption that tells which level this is, "Level 3", from the stored level number (counted from
// 1, as the player counts) when the scene is wired. A win raises the stored number, but the label
// keeps the level being played until the next one loads.
class LevelLabelFX final : public Platform::Component {
public:
    // Reads the level once; `levels` is not kept.
    void Construct(const Monsters::Levels* levels);

    // `format` with every "{0}" replaced by `level` in decimal.
    static std::string Format(const std::string& format, int level);

    static void Declare(Platform::ComponentDeclaration<LevelLabelFX>& d);

private:
    Platform::Ref<Platform::Text> _label;
    std::string _format = "Level {0}";
};

} // namespace Quillmere::MainMenu::Presentation
