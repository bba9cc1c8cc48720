/*
 * Reads scene and prefab files into a checked SceneDescription and builds such descriptions into
 * live objects. ReadSceneFile loads the text and hands it to ParseSceneDocument, which turns the
 * JSON into a tree of ObjectDesc, indexes the tree by path, asks for the named prefabs ahead of
 * time and then checks the components against the registry. Problems from the parse and the check
 * gather in one list, so a single SceneLoadError can report many. BuildScene expects a description
 * that passed, creates its objects and components first and reads their settings second.
 */
#include "platform/scene/SceneFile.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/json/JsonText.h"

#include <fmt/format.h>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

namespace Platform {

namespace {
// Puts a newline between problems but none before the first or after the last.
std::string JoinProblems(const std::vector<std::string>& problems) {
    std::string out;
    for (const auto& p : problems) {
        out += (out.empty() ? "" : "\n") + p;
    }
    return out;
}

// Goes by the first letter alone, so "int" gives "an int" and "float" gives "a float".
std::string WithArticle(const std::string& noun) {
    const bool vowel = !noun.empty() && std::string_view("aeiouAEIOU").find(noun.front()) != std::string_view::npos;
    return (vowel ? "an " : "a ") + noun;
}

// [x, y] or [x, y, z] of numbers a float holds; else what is wrong with `value`.
std::string VectorProblem(const Json& value) {
    // An empty result means the value is good. Callers index the array only after seeing one,
    // which is what makes reading its first two elements valid.
    if (!Detail::NumberArray(value, 2, 3)) {
        return "expected [x, y] or [x, y, z], found " + DescribeJson(value);
    }
    return Detail::FloatRangeProblem(value);
}

// Turns the JSON of objects into ObjectDesc trees and appends what is wrong to the caller's list
// instead of throwing. It keeps references to the file name, project and list, so these must
// outlive it.
class Parser {
public:
    Parser(const std::string& file, const Project& project, std::vector<std::string>& problems)
        : _file(file), _project(project), _problems(problems) {}

    // Gives "file: place: what", or "file: what" when the place is empty, as it is for problems at
    // the top of the document.
    void Problem(const std::string& place, const std::string& what) {
        _problems.push_back(_file + ": " + (place.empty() ? "" : place + ": ") + what);
    }

    // Takes the components' settings out of `j` rather than copying them.
    bool ParseObject(Json& j, const std::string& parentPath, ObjectDesc& out,
                     const std::string& where) {
        // False means that the object is unusable, being no JSON object or having no name, and the
        // caller drops it. Other problems are recorded and still return true, so that the rest of
        // the object and its children are examined in the same run. A true result therefore does
        // not mean that the object is free of problems.
        if (!j.is_object()) {
            Problem(where, "expected an object, found " + DescribeJson(j));
            return false;
        }
        // The name is read ahead of the other keys because the path, the place in messages and the
        // children's paths are made from it.
        const auto name = j.find("name");
        if (name == j.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
            Problem(where, "every object needs a \"name\" (a non-empty string)");
            return false;
        }
        out.name = name->get<std::string>();
        // A root's path is its bare name; a child "Wheel" under "Car" gets "Car/Wheel".
        out.path = parentPath.empty() ? out.name : parentPath + "/" + out.name;
        const std::string place = "object '" + ExcerptPath(out.path) + "'";
        if (out.name.find('/') != std::string::npos) {
            Problem(place, "a name cannot hold '/', which separates the names of a path");
        }
        for (auto& [key, value] : j.items()) {
            if (key == "name" || key == "$comment") {
                continue;
            }
            if (key == "active") {
                if (!value.is_boolean()) {
                    Problem(place, "\"active\": expected true or false, found " + DescribeJson(value));
                } else {
                    out.active = value.get<bool>();
                }
            } else if (key == "layer") {
                out.layer = FieldCodec<Layer>::Resolve(value, _project);
                // A negative result marks a value that names no layer. It is replaced by 0 so that
                // the description holds a layer in range while the remaining checks run.
                if (out.layer < 0) {
                    Problem(place,
                            "\"layer\": expected a layer name from project.json or a number 0..31, found " +
                                DescribeJson(value));
                    out.layer = 0;
                }
            } else if (key == "position") {
                if (const std::string problem = VectorProblem(value); !problem.empty()) {
                    Problem(place, "\"position\": " + problem);
                } else {
                    // Two numbers leave z at 0, so [3, 4] becomes (3, 4, 0).
                    out.position = {value[0].get<float>(), value[1].get<float>(),
                                    value.size() > 2 ? value[2].get<float>() : 0.0f};
                }
            } else if (key == "rotation") {
                if (!value.is_number()) {
                    Problem(place, "\"rotation\": expected degrees about z, found " + DescribeJson(value));
                } else if (const std::string range = Detail::FloatRangeProblem(value); !range.empty()) {
                    Problem(place, "\"rotation\": " + range);
                } else {
                    out.rotation = value.get<float>();
                }
            } else if (key == "scale") {
                if (const std::string problem = VectorProblem(value); !problem.empty()) {
                    Problem(place, "\"scale\": " + problem);
                } else {
                    // Here a missing z is 1, not 0 as for a position: a scale of 0 would flatten
                    // the object along z.
                    out.scale = {value[0].get<float>(), value[1].get<float>(),
                                 value.size() > 2 ? value[2].get<float>() : 1.0f};
                }
            } else if (key == "components") {
                if (!value.is_array()) {
                    Problem(place, "\"components\": expected a list, found " + DescribeJson(value));
                    continue;
                }
                out.components.reserve(value.size());
                for (size_t i = 0; i < value.size(); ++i) {
                    Json& c = value[i];
                    // The lookup happens only on a JSON object; anything else yields end() and
                    // falls into the same message as a missing type.
                    const auto type = c.is_object() ? c.find("type") : c.end();
                    if (type == c.end() || !type->is_string()) {
                        Problem(place,
                                fmt::format("component {}: expected an object with a \"type\"", i + 1));
                        continue;
                    }
                    // The type is copied out first because the iterator points into c, which the
                    // next line moves from. The settings keep their own "type" key, which later
                    // steps have to pass over.
                    std::string typeName = type->get<std::string>();
                    out.components.push_back({std::move(typeName), std::move(c)});
                }
            } else if (key == "children") {
                if (!value.is_array()) {
                    Problem(place, "\"children\": expected a list, found " + DescribeJson(value));
                    continue;
                }
                std::set<std::string> names;
                for (size_t i = 0; i < value.size(); ++i) {
                    ObjectDesc child;
                    // A child that cannot be used is left out, and its problem is already in the
                    // list. A child with a repeated name is reported but kept, so its own contents
                    // are still checked.
                    if (ParseObject(value[i], out.path, child, fmt::format("{}, child {}", place, i + 1))) {
                        if (!names.insert(child.name).second) {
                            Problem(place, "two children are named '" + Excerpt(child.name) +
                                               "'; paths to them would be ambiguous");
                        }
                        out.children.push_back(std::move(child));
                    }
                }
            } else {
                // Refusing unknown keys turns a misspelled "postion" into a message instead of an
                // object silently left at the origin.
                Problem(place, "unknown key \"" + Excerpt(key) + "\"");
            }
        }
        return true;
    }

private:
    const std::string& _file;
    const Project& _project;
    std::vector<std::string>& _problems;
};

// Fills the path lookup and each component's registry entry. The map holds pointers to the objects
// and views of their path strings, so the tree must not be moved, grown or renamed afterwards. An
// unknown type leaves info null, which CheckComponents reports.
void Index(SceneDescription& d, ObjectDesc& o, const ComponentRegistry& registry) {
    d.byPath[o.path] = &o;
    for (auto& c : o.components) {
        c.info = registry.Find(c.type);
    }
    for (auto& c : o.children) {
        Index(d, c, registry);
    }
}

// The prefabs that settings name ({"prefab": "..."} anywhere in them), in the file's order.
void CollectPrefabs(const Json& value, std::vector<std::string>& out) {
    if (value.is_object()) {
        // Only an object with "prefab" as its single key and a string value counts as a reference.
        // With a second key beside it, the object is searched like any other.
        if (const auto prefab = value.find("prefab"); value.size() == 1 && prefab != value.end() && prefab->is_string()) {
            out.push_back(prefab->get<std::string>());
            return;
        }
        for (const auto& [key, inner] : value.items()) {
            CollectPrefabs(inner, out);
        }
    } else if (value.is_array()) {
        for (const auto& inner : value) {
            CollectPrefabs(inner, out);
        }
    }
}

// The same for a described object and its children; of a list that `picks` picks from, only the element
// picked.
void CollectPrefabs(const ObjectDesc& o, const StoredPicks* picks, std::vector<std::string>& out) {
    for (const auto& c : o.components) {
        // Without picks, or without a registry entry to tell which fields are picked, the settings
        // are searched whole.
        if (picks == nullptr || c.info == nullptr) {
            CollectPrefabs(c.settings, out);
            continue;
        }
        for (const auto& [key, value] : c.settings.items()) {
            const FieldInfo* field = c.info->Field(key);
            // Ends up as end() when the field is unknown, is not picked by anything or has no
            // stored value; the setting is then searched in full below.
            const auto stored = field != nullptr && !field->pickedBy.empty() ? picks->find(field->pickedBy) : picks->end();
            if (stored != picks->end() && value.is_array() && !value.empty()) {
                // If pick returns 3 for a list of 24, only the fourth element is searched. An
                // index outside the list collects nothing.
                const size_t picked = field->pick(stored->second, value.size());
                if (picked < value.size()) {
                    CollectPrefabs(value[picked], out);
                }
            } else {
                CollectPrefabs(value, out);
            }
        }
    }
    for (const auto& child : o.children) {
        CollectPrefabs(child, picks, out);
    }
}

// Checks one object's components, then its children. Problems go to the context and the walk
// continues, so one bad component does not hide those of the next. It relies on Index having set
// info.
void CheckComponents(const ObjectDesc& o, ValidationContext& ctx, const ComponentRegistry& registry) {
    for (const auto& c : o.components) {
        const ComponentTypeInfo* info = c.info;
        if (info == nullptr) {
            ctx.SetPlaceOf(o.path);
            ctx.Error("unknown component type '" + Excerpt(c.type) + "'");
            continue;
        }
        // Taken per component, so that problems found earlier in other components do not hold back
        // this one's whole-component checks.
        const size_t problemsBefore = ctx.ProblemCount();
        for (const auto& [key, value] : c.settings.items()) {
            if (key == "type" || key == "$comment") {
                continue;
            }
            const FieldInfo* field = info->Field(key);
            // Set before the lookup result is tested, so that both the unknown-field message and
            // those from validate are placed at this key.
            ctx.SetPlaceOf(o.path, &c.type, &key);
            if (field == nullptr) {
                ctx.Error("unknown field for " + c.type);
                continue;
            }
            field->validate(value, ctx);
        }
        // The loop above sees only the settings present, so absent required fields need a pass of
        // their own. An explicit null counts as present here, which is why a reference can be
        // declared as none by writing null.
        for (const auto& field : info->fields) {
            if (field.required && !c.settings.contains(field.name)) {
                ctx.SetPlaceOf(o.path, &c.type, &field.name);
                ctx.Error("missing (" + WithArticle(field.typeName) +
                          (field.reference ? "; write null for none)" : ")"));
            }
        }
        for (const auto& need : info->requirements) {
            // A requirement can be met by a setting instead of a component, provided that setting
            // is present and not null. The contains test must come first, since indexing a const
            // JSON object with a missing key is undefined.
            const bool standIn = !need.unlessSet.empty() && c.settings.contains(need.unlessSet) &&
                                 !c.settings[need.unlessSet].is_null();
            if (!standIn && !HasComponentOf(registry, o, need.test)) {
                ctx.SetPlaceOf(o.path, &c.type);
                ctx.Error("needs " + WithArticle(need.typeName) + " on the same object" +
                          (need.unlessSet.empty() ? "" : " (or \"" + need.unlessSet + "\" set)"));
            }
        }
        // A whole-component check may read any of its fields: only once each of them passed.
        if (ctx.ProblemCount() == problemsBefore) {
            for (const auto& check : info->checks) {
                ctx.SetPlaceOf(o.path, &c.type);
                check(c.settings, o, ctx);
            }
        }
    }
    for (const auto& child : o.children) {
        CheckComponents(child, ctx, registry);
    }
}

// Creates an object, its components and then its children, parents before children. Settings are
// not read here; each component is queued with its description for BuildScene to fill in. The
// queue points into the description, which must stay in place until then.
void BuildObject(const ObjectDesc& d, Scene& scene, Transform* parent, BuildContext& ctx,
                 std::vector<std::pair<Component*, const ComponentDesc*>>& components,
                 std::vector<GameObject*>* roots) {
    GameObject& o = scene.CreateObject(d.name, parent);
    Transform& t = o.GetTransform();
    t.SetLocalPosition(d.position);
    t.SetLocalRotation(d.rotation);
    t.SetLocalScale(d.scale);
    o.SetLayer(d.layer);
    o.SetActive(d.active);
    // Registers the object under its path, so that settings read later can find it.
    ctx.AddObject(d.path, &o);
    // Recorded before components and children are created, so that if one of those throws,
    // BuildScene already knows which root to destroy. Children are built with a null list and so
    // never appear among the roots.
    if (roots != nullptr) {
        roots->push_back(&o);
    }
    const ComponentRegistry& registry = ctx.Assets().Registry();
    for (const auto& c : d.components) {
        Component& added = o.AddComponent((c.info != nullptr ? c.info : registry.Find(c.type))->create());
        components.emplace_back(&added, &c);
    }
    for (const auto& child : d.children) {
        BuildObject(child, scene, &t, ctx, components, nullptr);
    }
}
} // namespace

// The base class is initialized before the member, so the message is joined while the list is
// still intact and the list is moved afterwards.
SceneLoadError::SceneLoadError(std::vector<std::string> problems)
    : std::runtime_error(JoinProblems(problems)), _problems(std::move(problems)) {}

// Broken JSON or a top level that is no object ends the parse at once, since nothing further can
// be examined. Later problems are collected and thrown together at the end.
std::shared_ptr<SceneDescription> ParseSceneDocument(AssetDatabase& assets, const std::string& name,
                                                     const std::string& text, SceneFileKind kind,
                                                     const std::vector<std::string>& chain, const StoredPicks* picks) {
    // A prefab is kept and shared once checked: it is checked whole, whatever picks it.
    if (kind == SceneFileKind::Prefab) {
        picks = nullptr;
    }
    Result<Json, JsonProblem> parsed = ParseJsonText(text);
    if (!parsed) {
        const JsonProblem& problem = parsed.Error();
        throw SceneLoadError({fmt::format("{}:{}:{}: {}", name, problem.at.line, problem.at.column, problem.What())});
    }
    Json& doc = *parsed;
    auto description = std::make_shared<SceneDescription>();
    description->file = name;
    description->isPrefab = kind == SceneFileKind::Prefab;
    std::vector<std::string> problems;
    Parser parser(name, assets.GetProject(), problems);
    if (!doc.is_object()) {
        throw SceneLoadError({name + ": expected an object at the top"});
    }
    const char* rootKey = kind == SceneFileKind::Scene ? "objects" : "root";
    for (const auto& [key, value] : doc.items()) {
        if (key != rootKey && key != "$comment") {
            parser.Problem("", "unknown key \"" + Excerpt(key) + "\" at the top (a " +
                                   std::string(kind == SceneFileKind::Scene ? "scene" : "prefab") +
                                   " file has \"" + rootKey + "\")");
        }
    }
    // If the root key is missing or has the wrong kind, the roots stay empty and the steps below
    // have nothing to walk; the recorded problem still makes the function throw.
    if (!doc.contains(rootKey)) {
        parser.Problem("", std::string("missing \"") + rootKey + "\"");
    } else if (kind == SceneFileKind::Prefab) {
        ObjectDesc root;
        if (parser.ParseObject(doc[rootKey], "", root, "root")) {
            description->roots.push_back(std::move(root));
        }
    } else if (!doc[rootKey].is_array()) {
        parser.Problem("", "\"objects\": expected a list, found " + DescribeJson(doc[rootKey]));
    } else {
        // Root names must differ for the same reason as those of siblings: a root's name is its
        // whole path.
        std::set<std::string> names;
        Json& list = doc[rootKey];
        for (size_t i = 0; i < list.size(); ++i) {
            ObjectDesc o;
            if (parser.ParseObject(list[i], "", o, fmt::format("object {}", i + 1))) {
                if (!names.insert(o.name).second) {
                    parser.Problem("", "two root objects are named '" + Excerpt(o.name) +
                                           "'; paths to them would be ambiguous");
                }
                description->roots.push_back(std::move(o));
            }
        }
    }
    // Runs only once the list of roots is complete, because a growing vector could move the
    // objects that the index points to.
    for (auto& r : description->roots) {
        Index(*description, r, assets.Registry());
    }
    // A copy of the caller's chain with this file at its end, passed along to whatever is read
    // beneath it.
    std::vector<std::string> innerChain = chain;
    innerChain.push_back(name);
    if (kind == SceneFileKind::Scene) {
        std::vector<std::string> prefabs;
        for (const auto& r : description->roots) {
            CollectPrefabs(r, picks, prefabs);
        }
        // The list counts mentions, so one prefab named twice also passes this test. Collecting
        // had to wait for Index, as it uses the registry entries to tell which lists are picked
        // from.
        if (prefabs.size() > 1) {
            assets.ReadPrefabsAhead(prefabs, innerChain);
        }
    }
    ValidationContext ctx(*description, assets.GetProject(), assets.Registry(), assets, problems, innerChain, picks);
    // Runs even if the parser has recorded problems, so that mistakes in structure and in settings
    // are reported in one go.
    for (const auto& r : description->roots) {
        CheckComponents(r, ctx, assets.Registry());
    }
    if (!problems.empty()) {
        throw SceneLoadError(std::move(problems));
    }
    return description;
}

std::shared_ptr<SceneDescription> ReadSceneFile(AssetDatabase& assets, std::string_view relative,
                                                SceneFileKind kind, const std::vector<std::string>& chain,
                                                const StoredPicks* picks) {
    std::filesystem::path resolved;
    // A non-empty result is the finished message and ends the read; otherwise resolved holds the
    // path to open.
    const std::string problem = assets.CheckPath(relative, &resolved);
    if (!problem.empty()) {
        throw SceneLoadError({problem});
    }
    std::ifstream in(resolved, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    // A failed open leaves the stream in a failed state, which shows here even though the copy was
    // attempted. An empty file passes this test and reaches the parser as empty text.
    if (!in) {
        throw SceneLoadError({std::string(relative) + ": cannot be read"});
    }
    return ParseSceneDocument(assets, std::string(relative), buffer.str(), kind, chain, picks);
}

// The description must have passed the checks: an unknown component type would have no registry
// entry to create from. BeginBuild is matched by one EndBuild on either way out.
std::vector<GameObject*> BuildScene(const SceneDescription& description, Scene& scene, AssetDatabase& assets,
                                    Transform* parent) {
    scene.BeginBuild();
    std::vector<GameObject*> roots;
    try {
        BuildContext ctx(assets);
        std::vector<std::pair<Component*, const ComponentDesc*>> components;
        for (const auto& r : description.roots) {
            BuildObject(r, scene, parent, ctx, components, &roots);
        }
        // Settings are read once every object exists, so references may point anywhere in the file.
        const ComponentRegistry& registry = assets.Registry();
        for (auto& [component, desc] : components) {
            const ComponentTypeInfo* info = desc->info != nullptr ? desc->info : registry.Find(desc->type);
            for (const auto& [key, value] : desc->settings.items()) {
                // Keys that are not fields, such as "type" and "$comment", find no entry and are
                // skipped.
                if (const FieldInfo* field = info->Field(key)) {
                    field->read(*component, value, ctx);
                }
            }
        }
    } catch (...) {
        // The roots go before EndBuild, so that a half-built tree is gone before the end of the
        // outermost build would wake its components. The exception then continues to the caller
        // unchanged.
        for (GameObject* r : roots) {
            scene.DestroyImmediate(*r);
        }
        scene.EndBuild();
        throw;
    }
    scene.EndBuild();
    return roots;
}

} // namespace Platform
