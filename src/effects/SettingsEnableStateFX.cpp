#include "effects/SettingsEnableStateFX.h"

#include "platform/ui/Image.h"

namespace Quillmere::Settings {

void SettingsEnableStateFX::ShowEnabled() { _renderer->SetColor(_enabled); }

void SettingsEnableStateFX::ShowDisabled() { _renderer->SetColor(_disabled); }

} // namespace Quillmere::Settings
