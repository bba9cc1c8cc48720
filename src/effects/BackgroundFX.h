#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Platform {
class Image;
} // namespace Platform

namespace Quillmere::MainMenu::SoundsAndVibrations {

// Dims the screen behind a panel by fading one full-screen image's alpha; while dark it catches taps.
class BackgroundFX final : public Platform::Component {
public:
    void GoDark();
    void Whiten();
    void GoDarkImmediate();
    void WhitenImmediate();

    static void Declare(Platform::ComponentDeclaration<BackgroundFX>& d);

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
