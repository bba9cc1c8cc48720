#pragma once

namespace Platform {

class ComponentRegistry;

// The camera component types, under the names scene files use: Camera, VirtualCamera, CameraBrain.
void RegisterCameraComponents(ComponentRegistry& registry);

} // namespace Platform
