#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Platform {
class RectTransform;
} // namespace Platform

namespace Quillmere::MainMenu::SoundsAndVibrations {

// Slides the settings window horizontally by its own width, relative to wherever it is.
class SettingsOpenCloseFX final : public Platform::Component {
public:
    void Show();
    void Hide();
    void HideImmediately(float width);
    bool Hidden() const { return _hidden; }

    static void Declare(Platform::ComponentDeclaration<SettingsOpenCloseFX>& d);

protected:
    void Start() override;

private:
    Platform::Sequence MoveSlowly(bool inversed);
    // The window rect's own width, in the units of its anchored position.
    float WindowWidth() const;

    float _width = 0;
    bool _hidden = false;
    Platform::Ref<Platform::RectTransform> _window;
    float _time = 0.3f;
};

} // namespace Quillmere::MainMenu::SoundsAndVibrations
