#pragma once

namespace Platform {
class ComponentRegistry;
}

namespace Quillmere {

// Every component type of the game that scene and prefab files may name.
void RegisterGameComponents(Platform::ComponentRegistry& registry);

} // namespace Quillmere
