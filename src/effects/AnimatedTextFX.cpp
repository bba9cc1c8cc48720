#include "effects/AnimatedTextFX.h"

#include "effects/AppearingTextFXDeclaration.h"
#include "platform/scene/ComponentRegistry.h"

namespace Quillmere::MainMenu::Presentation {

void AnimatedTextFX::Declare(Platform::ComponentDeclaration<AnimatedTextFX>& d) {
    DeclareAppearing(d);
    d.Field("_blinking", &AnimatedTextFX::_blinking);
}

} // namespace Quillmere::MainMenu::Presentation
