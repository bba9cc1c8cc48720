#pragma once

#include "effects/AppearingTextFX.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Text.h"

namespace Quillmere::MainMenu::Presentation {

// The settings and operations every appearing caption shares, declared for the concrete type T. Only
// the .cpp files of those types include this.
template <class T>
void AppearingTextFX::DeclareAppearing(Platform::ComponentDeclaration<T>& d) {
    d.Field("_transitionTime", static_cast<float T::*>(&AppearingTextFX::_transitionTime));
    d.template Requires<Platform::Text>();
    d.Method("Show", static_cast<void (T::*)()>(&AppearingTextFX::Show));
    d.Method("Hide", static_cast<void (T::*)()>(&AppearingTextFX::Hide));
}

} // namespace Quillmere::MainMenu::Presentation
