#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <string>

namespace Platform {
class Text;
}

namespace Quillmere::MainMenu::Presentation {

// The small line on the settings panel that tells which release this is ("v0.1.0"), so a player
// can say what they play when they write about it.
class VersionLabelFX final : public Platform::Component {
public:
    void Awake() override;

    static void Declare(Platform::ComponentDeclaration<VersionLabelFX>& d);

private:
    Platform::Ref<Platform::Text> _label;
    std::string _format = "v{0}";
};

} // namespace Quillmere::MainMenu::Presentation
