#include "platform/ui/Image.h"

#include "platform/core/Scene.h"
#include "platform/ui/UiSystem.h"

namespace Platform {

// An image alone (a dark backdrop) must still catch taps, so it starts the scene's UI system too.
void Image::Awake() {
    GetScene().Extension<UiSystem>();
}

} // namespace Platform
