#pragma once

namespace Platform {

class ComponentRegistry;
class GameObject;
class Scene;
class Transform;

// Copies `original` and its children into `scene` under `parent`: objects, transforms, and every
// component with its declared settings. References that point into the copied tree are redirected
// to the copies. Throws InvalidOperationError for a component type that is not registered.
GameObject& CloneTree(Scene& scene, const GameObject& original, Transform* parent, const ComponentRegistry& registry);

} // namespace Platform
