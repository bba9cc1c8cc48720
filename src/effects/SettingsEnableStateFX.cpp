/*
 * Each call overwrites the image's colour with one of two configured ones. No record of the
 * current state is kept here, so the image has its own colour until a caller reports which state
 * applies.
 */
#include "effects/SettingsEnableStateFX.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Image.h"

namespace Quillmere::Settings {

void SettingsEnableStateFX::Declare(Platform::ComponentDeclaration<SettingsEnableStateFX>& d) {
    d.Field("_enabled", &SettingsEnableStateFX::_enabled);
    d.Field("_disabled", &SettingsEnableStateFX::_disabled);
    d.Field("_renderer", &SettingsEnableStateFX::_renderer);
    d.Method("ShowEnabled", &SettingsEnableStateFX::ShowEnabled);
    d.Method("ShowDisabled", &SettingsEnableStateFX::ShowDisabled);
}

void SettingsEnableStateFX::ShowEnabled() { _renderer->SetColor(_enabled); }

void SettingsEnableStateFX::ShowDisabled() { _renderer->SetColor(_disabled); }

} // namespace Quillmere::Settings
