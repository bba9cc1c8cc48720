#pragma once

#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"

namespace Platform {
class AudioSource;
}

namespace Quillmere::MainMenu {

// The feedback of a button press: a haptic pulse when vibrations are on, then the click sound when
// sounds are on. Both switches are read at each press, never cached.
class ClickFX final : public Platform::Component {
public:
    static void Declare(Platform::ComponentDeclaration<ClickFX>& d);

    void Play();

private:
    Platform::Ref<Platform::AudioSource> _click;
};

} // namespace Quillmere::MainMenu
