#include "platform/ui/Text.h"

#include "platform/scene/ComponentRegistry.h"

namespace Platform {

void Text::Declare(ComponentDeclaration<Text>& d) {
    d.Field("_text", &Text::_text);
    d.Field("_color", &Text::_color);
    d.Field("_fontSize", &Text::_fontSize);
    d.Field("_alignment", &Text::_alignment);
}

} // namespace Platform
