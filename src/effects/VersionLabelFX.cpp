/*
 * Fills a text label once, on Awake, with the game's version put through a format string that is
 * declared as a field beside the label.
 */
#include "effects/VersionLabelFX.h"

#include "platform/core/Version.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Text.h"
#include "utilities/FillSlot.h"

namespace Quillmere::MainMenu::Presentation {

void VersionLabelFX::Declare(Platform::ComponentDeclaration<VersionLabelFX>& d) {
    d.Field("_label", &VersionLabelFX::_label).NotNull();
    d.Field("_format", &VersionLabelFX::_format);
}

void VersionLabelFX::Awake() { _label->SetText(FillSlot(_format, Platform::GameVersion())); }

} // namespace Quillmere::MainMenu::Presentation
