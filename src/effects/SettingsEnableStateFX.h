#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Image.h"

namespace Quillmere::Settings {

// Tints a toggle's image with one colour for on and another for off; the last call wins.
class SettingsEnableStateFX final : public Platform::Component {
public:
    void ShowEnabled();
    void ShowDisabled();

    static void Declare(Platform::ComponentDeclaration<SettingsEnableStateFX>& d) {
        d.Field("_enabled", &SettingsEnableStateFX::_enabled);
        d.Field("_disabled", &SettingsEnableStateFX::_disabled);
        d.Field("_renderer", &SettingsEnableStateFX::_renderer);
        d.Method("ShowEnabled", &SettingsEnableStateFX::ShowEnabled);
        d.Method("ShowDisabled", &SettingsEnableStateFX::ShowDisabled);
    }

private:
    Platform::Color _enabled = Platform::Color::White();
    Platform::Color _disabled{0.5f, 0.5f, 0.5f, 1};
    Platform::Ref<Platform::Image> _renderer;
};

} // namespace Quillmere::Settings
