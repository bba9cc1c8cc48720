/*
 * Does the lookups behind checking, building, writing and copying settings. While checking,
 * references are followed through file descriptions before anything is built, and problems are
 * collected so that one run can report many. Building turns the same reference values into live
 * objects through a map of paths, and writing reverses that, throwing when an object or asset has
 * no name a file could use. Copying redirects pointers through maps from originals to copies. The
 * maps must be filled before the lookups that use them.
 */
#include "platform/scene/FieldContext.h"

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/json/JsonText.h"
#include "platform/scene/SceneFile.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

namespace Platform {

// Parts set by SetPlaceOf win over the ready-made text of SetPlace. A full entry reads like "file:
// object 'A/B', component 'T', field '_x': problem"; without a place only the file name comes
// first. It records and returns, so checking goes on.
void ValidationContext::Error(const std::string& problem) {
    std::string place = _place;
    if (_object != nullptr) {
        place = "object '" + ExcerptPath(*_object) + "'";
        if (_component != nullptr) {
            place += ", component '" + *_component + "'";
        }
        if (_field != nullptr) {
            place += ", field '" + Excerpt(*_field) + "'";
        }
    }
    _problems.push_back(_file.file + ": " + (place.empty() ? "" : place + ": ") + problem);
}

bool HasComponentOf(const ComponentRegistry& registry, const ObjectDesc& object, ComponentTest test) {
    for (const auto& c : object.components) {
        // With `info` present its prototype is tested directly; otherwise the registry answers
        // from the type name alone.
        if (c.info != nullptr ? test(*c.info->prototype) : registry.IsA(c.type, test)) {
            return true;
        }
    }
    return false;
}

// A missing table and a missing key give the same answer, so in both cases the caller checks every
// element.
std::optional<int32_t> ValidationContext::Stored(const std::string& key) const {
    if (_picks == nullptr) {
        return std::nullopt;
    }
    const auto it = _picks->find(key);
    return it == _picks->end() ? std::nullopt : std::optional<int32_t>(it->second);
}

void ValidationContext::CheckReference(const Json& value, ComponentTest test, const std::string& typeName) {
    // Counts before any return, so null and faulty elements also take up a position. With _picked
    // at 2, the first two calls are unpicked and the third is not. When nothing is being picked,
    // the counter stays still.
    const bool unpicked = _picking && _element++ != _picked;
    if (value.is_null()) {
        return;
    }
    if (value.is_string()) {
        const std::string& path = value.get_ref<const std::string&>();
        const ObjectDesc* target = _file.Find(path);
        if (target == nullptr) {
            Error("no object '" + ExcerptPath(path) + "' in this file (references are paths from the file's root)");
            return;
        }
        if (test != nullptr && !HasComponentOf(_registry, *target, test)) {
            Error("object '" + ExcerptPath(path) + "' has no " + typeName);
        }
        return;
    }
    // The size test refuses extra keys beside "prefab". contains() has to come before the lookup,
    // because reading a missing key of a const object is undefined.
    if (value.is_object() && value.size() == 1 && value.contains("prefab") && value["prefab"].is_string()) {
        const std::string prefab = value["prefab"].get<std::string>();
        const std::string pathProblem = _assets.CheckPath(prefab);
        if (!pathProblem.empty()) {
            Error(pathProblem);
            return;
        }
        // Placed after the path check, so an unpicked element still reports a bad path but its
        // prefab file is not read.
        if (unpicked) {
            return;
        }
        try {
            auto description = _assets.ReadPrefab(prefab, _chain);
            const ObjectDesc& root = description->roots.front();
            if (test != nullptr && !HasComponentOf(_registry, root, test)) {
                Error("the root of prefab '" + Excerpt(prefab) + "' has no " + typeName);
            }
        } catch (const SceneLoadError& e) {
            // These problems already carry their own place, so they are added directly; Error
            // would put this file's place in front. The summary follows them because it says "see
            // above".
            for (const auto& p : e.Problems()) {
                _problems.push_back(p);
            }
            Error("prefab '" + Excerpt(prefab) + "' is broken (see above)");
        }
        return;
    }
    Error("expected a reference to " + (typeName.empty() ? std::string("an object") : "a " + typeName) +
          ": a path in this file, {\"prefab\": \"...\"} or null; found " + DescribeJson(value));
}

const Json* ValidationContext::ReferencedSettings(const Json& reference, ComponentTest test) const {
    const ObjectDesc* target = nullptr;
    std::shared_ptr<const SceneDescription> prefab;
    if (reference.is_string()) {
        target = _file.Find(reference.get<std::string>());
    } else if (reference.is_object() && reference.contains("prefab") && reference["prefab"].is_string()) {
        try {
            // Read and kept by the assets when the reference itself was checked.
            prefab = _assets.ReadPrefab(reference["prefab"].get<std::string>(), _chain);
            target = &prefab->roots.front();
        } catch (const SceneLoadError&) {
            return nullptr; // reported by the reference's own check
        }
    }
    if (target == nullptr) {
        return nullptr;
    }
    // The first matching component wins, as in ResolveComponent, so the settings belong to the
    // component that the reference will resolve to.
    for (const auto& c : target->components) {
        if (_registry.IsA(c.type, test)) {
            return &c.settings;
        }
    }
    return nullptr;
}

// A prefab reference names another file's root, so only a path string can match.
bool ValidationContext::RefersTo(const Json& reference, const ObjectDesc& object) {
    return reference.is_string() && reference.get<std::string>() == object.path;
}

GameObject* BuildContext::ResolveObject(const Json& value) const {
    if (value.is_null()) {
        return nullptr;
    }
    if (value.is_string()) {
        // An unknown path gives null rather than an error; Validate has already reported such
        // paths.
        auto it = _objects.find(value.get<std::string>());
        return it == _objects.end() ? nullptr : it->second;
    }
    // Relies on the checked form: whatever is neither null nor a string must be an object with a
    // "prefab" string.
    return &_assets.PrefabRoot(value["prefab"].get<std::string>());
}

Component* BuildContext::ResolveComponent(const Json& value, ComponentTest test) const {
    GameObject* object = ResolveObject(value);
    if (object == nullptr) {
        return nullptr;
    }
    // Components are tried in the order the object holds them. The returned pointer stays owned by
    // the object.
    for (const auto& c : object->Components()) {
        if (test(*c)) {
            return c.get();
        }
    }
    return nullptr;
}

const Project& WriteContext::GetProject() const { return _assets.GetProject(); }
const ComponentRegistry& WriteContext::Registry() const { return _assets.Registry(); }

Json WriteContext::Reference(const GameObject* object) const {
    if (object == nullptr) {
        return nullptr;
    }
    // This file's paths are tried first, so an object in it is written as a path even if the
    // assets also know it as a prefab's root.
    if (auto it = _paths.find(object); it != _paths.end()) {
        return it->second;
    }
    if (std::optional<std::string> prefab = _assets.PrefabPathOf(*object)) {
        // The doubled braces make a JSON object with one key, the form that CheckReference
        // accepts.
        return Json{{"prefab", *prefab}};
    }
    throw std::runtime_error("object '" + object->Path() + "' is neither in this file nor a prefab's root");
}

Json WriteContext::AssetPath(const void* asset) const {
    if (asset == nullptr) {
        return nullptr;
    }
    // The asset is found by its address alone, so the pointer must be the very one the assets
    // handed out, not one to a copy.
    if (std::optional<std::string> path = _assets.PathOf(asset)) {
        return *path;
    }
    throw std::runtime_error("an asset that was not loaded from assets/ cannot be written");
}

// An object that was never added comes back unchanged. References leaving the copied tree keep
// their target, and null stays null.
GameObject* CopyContext::Remap(GameObject* p) const {
    auto it = _objects.find(p);
    return it == _objects.end() ? p : it->second;
}

// Works like the object overload but on its own map, so components must be added separately from
// their objects.
Component* CopyContext::Remap(Component* p) const {
    auto it = _components.find(p);
    return it == _components.end() ? p : it->second;
}

} // namespace Platform
