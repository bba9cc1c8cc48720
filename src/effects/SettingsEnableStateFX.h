#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Platform {
class Image;
} // namespace Platform

namespace Quillmere::Settings {

// Tints a toggle's image with one colour for on and another for off; the last call wins.
class SettingsEnableStateFX final : public Platform::Component {
public:
    void ShowEnabled();
    void ShowDisabled();

    static void Declare(Platform::ComponentDeclaration<SettingsEnableStateFX>& d);

private:
    Platform::Color _enabled = Platform::Color::White();
    Platform::Color _disabled{0.5f, 0.5f, 0.5f, 1};
    Platform::Ref<Platform::Image> _renderer;
};

} // namespace Quillmere::Settings
