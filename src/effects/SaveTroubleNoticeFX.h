#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Platform {
class Image;
class PlayerPrefs;
class Text;
} // namespace Platform

namespace Quillmere::MainMenu::Presentation {

// The player's one word that progress is not being kept: when the preferences can no longer be saved
// (or may not be written over), a pill with its caption fades in at the top, stays `_shownFor` seconds
// and fades out. Told once each time saving stops working, whatever the scene: the store remembers
// that it was told. Unseen otherwise; the file's alphas are the shown ones.
class SaveTroubleNoticeFX final : public Platform::Component {
public:
    // `prefs` must outlive the component (the runtime's preferences do).
    void Construct(Platform::PlayerPrefs* prefs);

    bool Showing() const { return _visibility > 0; }

    static void Declare(Platform::ComponentDeclaration<SaveTroubleNoticeFX>& d);

protected:
    void Start() override;
    void Update() override;

private:
    void Apply();

    Platform::Ref<Platform::Image> _backdrop;
    Platform::Ref<Platform::Text> _caption;
    float _fadeTime = 0.4f;
    float _shownFor = 3.0f;

    Platform::PlayerPrefs* _prefs = nullptr;
    float _backdropAlpha = 1;
    float _captionAlpha = 1;
    float _visibility = 0;
    // Game time left fully shown, counted down once faded in; below zero it fades out.
    float _left = -1;
};

} // namespace Quillmere::MainMenu::Presentation
