#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Platform {

class AssetDatabase;
class Component;
class ComponentRegistry;
class GameObject;
class Scene;
struct Project;
struct ObjectDesc;
struct SceneDescription;

using Json = nlohmann::json;

// Tells whether a component can stand where a setting's type is asked for.
using ComponentTest = bool (*)(const Component&);

// The element of a list that the number `stored` picks, below `count` (which is at least 1).
using ElementPick = size_t (*)(int32_t stored, size_t count);
// The stored numbers that pick list elements, by key, as a scene load read them on the main thread.
using StoredPicks = std::map<std::string, int32_t, std::less<>>;

// Whether the described object carries a component that passes `test`.
bool HasComponentOf(const ComponentRegistry& registry, const ObjectDesc& object, ComponentTest test);

// What a setting's check can see: the file being checked (its objects by path), the project, the
// registry and the assets. Problems are collected with their place; nothing is built. With `picks`, a
// list declared PickedBy one of them has only its picked prefab read and checked.
class ValidationContext {
public:
    ValidationContext(const SceneDescription& file, const Project& project, const ComponentRegistry& registry,
                      AssetDatabase& assets, std::vector<std::string>& problems, std::vector<std::string> chain,
                      const StoredPicks* picks = nullptr)
        : _file(file), _project(project), _registry(registry), _assets(assets), _problems(problems),
          _chain(std::move(chain)), _picks(picks) {}

    const SceneDescription& File() const { return _file; }
    const Project& GetProject() const { return _project; }
    const ComponentRegistry& Registry() const { return _registry; }
    AssetDatabase& Assets() const { return _assets; }

    // "object 'A/B', component 'T', field '_x'"
    void SetPlace(std::string place) {
        _place = std::move(place);
        _object = nullptr;
    }
    // The same from its parts, put together only for a problem: a file has tens of thousands of
    // places and few problems. The strings must outlive the place.
    void SetPlaceOf(const std::string& objectPath, const std::string* component = nullptr,
                    const std::string* field = nullptr) {
        _object = &objectPath;
        _component = component;
        _field = field;
    }
    void Error(const std::string& problem);
    size_t ProblemCount() const { return _problems.size(); }

    // Checks a reference to an object of this file (or the root of a prefab) that must carry a component
    // passing `test` (null: any object). `typeName` names the expected type for messages.
    void CheckReference(const Json& value, ComponentTest test, const std::string& typeName);
    // The settings of the first component passing `test` on the object that a checked reference names
    // (in this file, or a prefab's root); null for a null reference or when that object has none. Good
    // for as long as the check runs.
    const Json* ReferencedSettings(const Json& reference, ComponentTest test) const;
    // Whether a checked reference names `object` itself.
    static bool RefersTo(const Json& reference, const ObjectDesc& object);

    // The number stored under `key` when this check picks by it; none for a check of every element.
    std::optional<int32_t> Stored(const std::string& key) const;
    // While one lives, the references checked are the elements of a list of which only the
    // `picked`-th has its prefab read: the others' paths are checked, their files left for the load
    // that picks them.
    class PickedElement {
    public:
        PickedElement(ValidationContext& context, size_t picked) : _context(context) {
            _context._picked = picked;
            _context._element = 0;
            _context._picking = true;
        }
        ~PickedElement() { _context._picking = false; }
        PickedElement(const PickedElement&) = delete;
        PickedElement& operator=(const PickedElement&) = delete;

    private:
        ValidationContext& _context;
    };

private:
    const SceneDescription& _file;
    const Project& _project;
    const ComponentRegistry& _registry;
    AssetDatabase& _assets;
    std::vector<std::string>& _problems;
    std::vector<std::string> _chain; // files being checked above this one, this one last
    const StoredPicks* _picks = nullptr;
    bool _picking = false;
    size_t _picked = 0;
    size_t _element = 0; // the next element of the picked list
    std::string _place;
    const std::string* _object = nullptr; // when set, the place is made of these parts
    const std::string* _component = nullptr;
    const std::string* _field = nullptr;
};

// What assigning a checked setting needs: the built objects of the file by path, and the assets.
class BuildContext {
public:
    BuildContext(AssetDatabase& assets) : _assets(assets) {}
    AssetDatabase& Assets() const { return _assets; }
    void AddObject(const std::string& path, GameObject* object) { _objects[path] = object; }
    // Resolves a checked reference value (path string or {"prefab": ...}); null for JSON null.
    GameObject* ResolveObject(const Json& value) const;
    // The first component passing `test` on the resolved object.
    Component* ResolveComponent(const Json& value, ComponentTest test) const;

private:
    AssetDatabase& _assets;
    std::unordered_map<std::string, GameObject*> _objects;
};

// What writing a setting back to a file needs: the path under which each built object of the file is
// named there, and the assets (their paths, and the prefab roots that references may name).
class WriteContext {
public:
    WriteContext(AssetDatabase& assets, std::unordered_map<const GameObject*, std::string> paths)
        : _assets(assets), _paths(std::move(paths)) {}
    const Project& GetProject() const;
    const ComponentRegistry& Registry() const;
    // A path of this file, {"prefab": ...} for a prefab's root, null for none. An object that is in
    // neither cannot be written: throws std::runtime_error naming it.
    Json Reference(const GameObject* object) const;
    // The asset's path under assets/, null for none; throws std::runtime_error for one the assets
    // did not load.
    Json AssetPath(const void* asset) const;

private:
    AssetDatabase& _assets;
    std::unordered_map<const GameObject*, std::string> _paths;
};

// Maps the objects and components of a copied tree to their copies.
class CopyContext {
public:
    void Add(const GameObject* from, GameObject* to) { _objects[from] = to; }
    void Add(const Component* from, Component* to) { _components[from] = to; }
    GameObject* Remap(GameObject* p) const;
    Component* Remap(Component* p) const;

private:
    std::unordered_map<const GameObject*, GameObject*> _objects;
    std::unordered_map<const Component*, Component*> _components;
};

} // namespace Platform
