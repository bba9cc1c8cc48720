#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Image.h"

namespace Quillmere::MainMenu::SoundsAndVibrations {

// Dims the screen behind a panel by fading one full-screen image's alpha; while dark it catches taps.
class BackgroundFX final : public Platform::Component {
public:
    void GoDark();
    void Whiten();
    void GoDarkImmediate();
    void WhitenImmediate();

    static void Declare(Platform::ComponentDeclaration<BackgroundFX>& d) {
        d.Field("_darkAlpha", &BackgroundFX::_darkAlpha);
        d.Field("_sprite", &BackgroundFX::_sprite);
        d.Field("_transitionTime", &BackgroundFX::_transitionTime);
        d.Method("GoDark", &BackgroundFX::GoDark);
        d.Method("Whiten", &BackgroundFX::Whiten);
        d.Method("GoDarkImmediate", &BackgroundFX::GoDarkImmediate);
        d.Method("WhitenImmediate", &BackgroundFX::WhitenImmediate);
    }

protected:
    void Start() override;

private:
    Platform::Sequence GoDarkSlowly();
    Platform::Sequence WhitenSlowly();
    void SetAlpha(float alpha);

    float _darkAlpha = 0.5f;
    Platform::Ref<Platform::Image> _sprite;
    float _transitionTime = 0.3f;
};

} // namespace Quillmere::MainMenu::SoundsAndVibrations
