/*
 * Registers the three camera component types under their fixed names, so a renamed string no
 * longer matches scene data that uses the old one.
 */
#include "platform/cameras/CameraComponents.h"

#include "platform/cameras/Camera.h"
#include "platform/cameras/CameraBrain.h"
#include "platform/cameras/VirtualCamera.h"
#include "platform/scene/ComponentRegistry.h"

namespace Platform {

void RegisterCameraComponents(ComponentRegistry& registry) {
    registry.Register<Camera>("Camera");
    registry.Register<VirtualCamera>("VirtualCamera");
    registry.Register<CameraBrain>("CameraBrain");
}

} // namespace Platform
