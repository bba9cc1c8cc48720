#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"
#include "platform/ui/Text.h"

namespace Quillmere::MainMenu::Presentation {

// A caption that fades in while growing from half size, and fades out in place. Invisible from its
// start. Nothing cancels a running fade: a show and a hide that overlap both write the alpha until
// their own end, and the one that ends last leaves its value. Variants add a loop that runs while
// the caption is shown (OnShown) and ends when a hide begins (OnHide).
class AppearingTextFX : public Platform::Component {
public:
    // The shared settings and operations, for this type and its variants (effects/AppearingTextFXDeclaration.h).
    template <class T>
    static void DeclareAppearing(Platform::ComponentDeclaration<T>& d);
    static void Declare(Platform::ComponentDeclaration<AppearingTextFX>& d);

    // Both return at once; the fade runs on the game clock.
    void Show();
    void Hide();

protected:
    void Start() override;

    virtual void OnHide() {}
    virtual void Initialize(Platform::Text& /*text*/) {}
    virtual void OnShown() {}

private:
    Platform::Sequence SmoothShow();
    Platform::Sequence SmoothHide();

    float _transitionTime = 0.75f;
    Platform::Text* _text = nullptr;
};

} // namespace Quillmere::MainMenu::Presentation
