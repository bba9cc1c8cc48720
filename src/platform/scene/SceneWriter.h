#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace Platform {

class AssetDatabase;
class GameObject;
struct ObjectDesc;
struct SceneDescription;

// A file's built objects with every setting as it was built, so that after the content tool's
// validation the file can be written back with only what changed: a changed setting is rewritten in
// place, a removed object or component is cut out, an added component is appended. Everything else
// keeps its original bytes, so the diff of a run shows the tools' work and nothing more.
// Transforms, names, activity and layers are not written: the tools do not change them.
class SceneSnapshot {
public:
    // `roots` are what BuildScene returned for `description`; take the snapshot before any validation.
    SceneSnapshot(const SceneDescription& description, const std::vector<GameObject*>& roots, AssetDatabase& assets);
    ~SceneSnapshot();
    SceneSnapshot(const SceneSnapshot&) = delete;
    SceneSnapshot& operator=(const SceneSnapshot&) = delete;

    // `original` is the text the description was parsed from. Throws std::runtime_error naming the
    // object when something changed that cannot be written (an object added by a tool).
    std::string Rewrite(const std::string& original) const;

    struct ComponentState {
        Ref<Component> component;
        std::vector<nlohmann::json> fields; // in the order of the type's declaration
    };
    struct ObjectState {
        const ObjectDesc* desc = nullptr;
        Ref<GameObject> object;
        size_t childCount = 0;
        std::vector<ComponentState> components; // as in the file
        std::vector<ObjectState> children;
    };

private:
    const SceneDescription& _description;
    AssetDatabase& _assets;
    std::vector<ObjectState> _roots;
};

// Writes a JSON value the way the shipped files are laid out: one space of indentation per level,
// objects and lists of anything but numbers one element a line, lists of numbers on one line when
// `inlineNumbers`. `indent` is the indentation of the line the value starts on.
std::string FormatJson(const nlohmann::json& value, int indent, bool inlineNumbers);

} // namespace Platform
