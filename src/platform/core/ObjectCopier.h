#pragma once

namespace Platform {

class GameObject;
class Scene;
class Transform;

// What a scene copies objects with. Only the component registry knows every type's settings, and it
// sits in the scene-file layer above this one, so the registry is handed to a scene as this.
class ObjectCopier {
public:
    virtual ~ObjectCopier() = default;

    // Copies `original` and its children into `scene` under `parent`: objects, transforms, and every
    // component with its declared settings; references into the copied tree point into the copy.
    virtual GameObject& CopyTree(Scene& scene, const GameObject& original, Transform* parent) const = 0;
};

} // namespace Platform
