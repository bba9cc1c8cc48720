#pragma once

#include "platform/core/Math.h"
#include "platform/scene/FieldContext.h"
#include "platform/scene/SceneLoadError.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Platform {

class AssetDatabase;
struct ComponentTypeInfo;
class GameObject;
class Scene;
class Transform;

struct ComponentDesc {
    std::string type;
    nlohmann::json settings; // the component's object, "type" included
    const ComponentTypeInfo* info = nullptr; // the registry's entry for `type`; null for an unknown type
};

struct ObjectDesc {
    std::string name;
    std::string path;
    bool active = true;
    int layer = 0;
    Vector3 position{};
    float rotation = 0;
    Vector3 scale{1, 1, 1};
    std::vector<ComponentDesc> components;
    std::vector<ObjectDesc> children;
};

// A scene or prefab file, read and fully checked. Scene files hold {"objects": [...]}, prefab files
// {"root": {...}}; an object is
//   { "name": "Barbers", "active": true, "layer": "Cutter", "position": [0, 1], "rotation": 90,
//     "scale": [1, 1], "components": [ { "type": "Rotation", "_speed": 90, "_rotator": "Barbers" } ],
//     "children": [ ... ] }
// Every key but "name" may be left out. "$comment" is allowed anywhere and ignored.
struct SceneDescription {
    std::string file; // as named in messages: the path under assets/
    bool isPrefab = false;
    std::vector<ObjectDesc> roots;
    // Keyed by views of the objects' own paths.
    std::unordered_map<std::string_view, const ObjectDesc*> byPath;

    const ObjectDesc* Find(std::string_view path) const {
        auto it = byPath.find(path);
        return it == byPath.end() ? nullptr : it->second;
    }
};

enum class SceneFileKind { Scene, Prefab };

// Reads `relative` (under assets/) and checks everything in it: structure, component types, every
// setting's kind, references inside the file and into prefabs, asset paths. Throws SceneLoadError.
// `chain` is the prefabs being checked above this file. With `picks` (a scene load's), a scene's lists
// declared PickedBy have only their picked prefab read and checked, the others' paths only.
std::shared_ptr<SceneDescription> ReadSceneFile(AssetDatabase& assets, std::string_view relative, SceneFileKind kind,
                                                const std::vector<std::string>& chain = {},
                                                const StoredPicks* picks = nullptr);
// Same, for a document already in memory (tests, tools); `name` is used in messages.
std::shared_ptr<SceneDescription> ParseSceneDocument(AssetDatabase& assets, const std::string& name,
                                                     const std::string& text, SceneFileKind kind,
                                                     const std::vector<std::string>& chain = {},
                                                     const StoredPicks* picks = nullptr);

// Builds a checked description into `scene` under `parent`; returns the new root objects. The
// objects are created (Awake) only when the scene's outermost build ends.
std::vector<GameObject*> BuildScene(const SceneDescription& description, Scene& scene, AssetDatabase& assets,
                                    Transform* parent = nullptr);

} // namespace Platform
