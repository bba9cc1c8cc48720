#include "platform/scene/SceneWriter.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneFile.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace Platform {

namespace {

using Ordered = nlohmann::ordered_json;

// Where each value of the original text lies, so that a rewrite touches only the bytes it changes.
struct Located {
    // A key and its value; a vector may hold it before it is complete, a std::pair may not.
    struct Keyed;

    size_t begin = 0;
    size_t end = 0;
    std::vector<Keyed> members;
    std::vector<Located> elements;

    const Located* Member(const std::string& key) const;
};

struct Located::Keyed {
    std::string first;
    Located second;
};

const Located* Located::Member(const std::string& key) const {
    for (const auto& [k, v] : members) {
        if (k == key) {
            return &v;
        }
    }
    return nullptr;
}

// The text was parsed and checked before: this only finds spans.
class Locator {
public:
    explicit Locator(const std::string& text) : _text(text) {}

    Located Value() {
        Skip();
        Located out;
        out.begin = _at;
        const char c = _text.at(_at);
        if (c == '{') {
            ++_at;
            Skip();
            while (_text.at(_at) != '}') {
                const size_t keyBegin = _at;
                SkipString();
                std::string key = nlohmann::json::parse(_text.substr(keyBegin, _at - keyBegin)).get<std::string>();
                Skip();
                ++_at; // ':'
                Located value = Value();
                out.members.push_back({std::move(key), std::move(value)});
                Skip();
                if (_text.at(_at) == ',') {
                    ++_at;
                    Skip();
                }
            }
            ++_at;
        } else if (c == '[') {
            ++_at;
            Skip();
            while (_text.at(_at) != ']') {
                out.elements.push_back(Value());
                Skip();
                if (_text.at(_at) == ',') {
                    ++_at;
                    Skip();
                }
            }
            ++_at;
        } else if (c == '"') {
            SkipString();
        } else {
            while (_at < _text.size() && std::string_view(",]} \t\r\n").find(_text[_at]) == std::string_view::npos) {
                ++_at;
            }
        }
        out.end = _at;
        return out;
    }

private:
    void Skip() {
        while (_at < _text.size() && std::string_view(" \t\r\n").find(_text[_at]) != std::string_view::npos) {
            ++_at;
        }
    }
    void SkipString() {
        ++_at;
        while (_text.at(_at) != '"') {
            _at += _text[_at] == '\\' ? 2 : 1;
        }
        ++_at;
    }

    const std::string& _text;
    size_t _at = 0;
};

struct Edit {
    size_t begin;
    size_t end;
    std::string text;
};

int LineIndent(const std::string& text, size_t at) {
    size_t start = text.rfind('\n', at == 0 ? 0 : at - 1);
    start = start == std::string::npos ? 0 : start + 1;
    int n = 0;
    while (start + static_cast<size_t>(n) < text.size() && text[start + static_cast<size_t>(n)] == ' ') {
        ++n;
    }
    return n;
}

std::string OneLine(const Ordered& v) {
    if (v.is_array()) {
        std::string out = "[";
        for (size_t i = 0; i < v.size(); ++i) {
            out += (i == 0 ? "" : ", ") + OneLine(v[i]);
        }
        return out + "]";
    }
    if (v.is_object()) {
        std::string out = "{";
        bool first = true;
        for (const auto& [k, e] : v.items()) {
            out += (first ? "" : ", ") + Ordered(k).dump() + ": " + OneLine(e);
            first = false;
        }
        return out + "}";
    }
    return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
}

std::string Format(const Ordered& v, int indent, bool inlineNumbers) {
    const std::string inner(static_cast<size_t>(indent + 1), ' ');
    const std::string close(static_cast<size_t>(indent), ' ');
    if (v.is_array()) {
        const bool numbers = std::all_of(v.begin(), v.end(), [](const Ordered& e) { return e.is_number(); });
        if (v.empty() || (numbers && inlineNumbers)) {
            return OneLine(v);
        }
        std::string out = "[\n";
        for (size_t i = 0; i < v.size(); ++i) {
            out += (i == 0 ? "" : ",\n") + inner + Format(v[i], indent + 1, inlineNumbers);
        }
        return out + "\n" + close + "]";
    }
    if (v.is_object()) {
        if (v.empty()) {
            return "{}";
        }
        std::string out = "{\n";
        bool first = true;
        for (const auto& [k, e] : v.items()) {
            out += (first ? "" : ",\n") + inner + Ordered(k).dump() + ": " + Format(e, indent + 1, inlineNumbers);
            first = false;
        }
        return out + "\n" + close + "}";
    }
    return OneLine(v);
}

Ordered ToOrdered(const nlohmann::json& v) { return Ordered::parse(v.dump()); }

// Cuts the elements of `array` whose `removed` flag is set, run by run, so the commas stay right.
void RemoveElements(const Located& array, const std::vector<bool>& removed, std::vector<Edit>& edits) {
    const auto& e = array.elements;
    if (std::all_of(removed.begin(), removed.end(), [](bool r) { return r; }) && !e.empty()) {
        edits.push_back({array.begin + 1, array.end - 1, ""});
        return;
    }
    for (size_t i = 0; i < e.size();) {
        if (!removed[i]) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j + 1 < e.size() && removed[j + 1]) {
            ++j;
        }
        if (j + 1 < e.size()) {
            edits.push_back({e[i].begin, e[j + 1].begin, ""});
        } else {
            edits.push_back({e[i - 1].end, e[j].end, ""});
        }
        i = j + 1;
    }
}

void Snap(const ObjectDesc& desc, GameObject& object, const ComponentRegistry& registry, const WriteContext& w,
          SceneSnapshot::ObjectState& out) {
    out.desc = &desc;
    out.object = &object;
    const auto& components = object.Components();
    if (components.size() != desc.components.size() || object.GetTransform().Children().size() != desc.children.size()) {
        throw std::logic_error("object '" + desc.path + "' was built unlike its description");
    }
    for (size_t i = 0; i < components.size(); ++i) {
        SceneSnapshot::ComponentState state;
        state.component = components[i].get();
        for (const FieldInfo& field : registry.Find(desc.components[i].type)->fields) {
            state.fields.push_back(field.write(*components[i], w));
        }
        out.components.push_back(std::move(state));
    }
    const auto& children = object.GetTransform().Children();
    out.childCount = children.size();
    for (size_t i = 0; i < children.size(); ++i) {
        SceneSnapshot::ObjectState child;
        Snap(desc.children[i], children[i]->GetGameObject(), registry, w, child);
        out.children.push_back(std::move(child));
    }
}

void MapPaths(const SceneSnapshot::ObjectState& s, std::unordered_map<const GameObject*, std::string>& paths) {
    if (GameObject* o = s.object.Get()) {
        paths[o] = s.desc->path;
    }
    for (const auto& c : s.children) {
        MapPaths(c, paths);
    }
}

class Rewriter {
public:
    Rewriter(const std::string& text, const ComponentRegistry& registry, const WriteContext& w)
        : _text(text), _registry(registry), _w(w) {
        // The file's own habit for lists of numbers (the monsters' "[0, 1]", the scene's one a line).
        _inlineNumbers = text.find("\": [0") != std::string::npos || text.find("\": [1") != std::string::npos ||
                         text.find("\": [-") != std::string::npos;
    }

    void Object(const SceneSnapshot::ObjectState& s, const Located& node) {
        GameObject* object = s.object.Get();
        const auto& current = object->Components();
        std::vector<bool> removed(s.components.size(), false);
        const Located* list = node.Member("components");
        for (size_t i = 0; i < s.components.size(); ++i) {
            const Platform::Component* c = s.components[i].component.Get();
            if (c == nullptr) {
                removed[i] = true;
                continue;
            }
            WriteComponent(s.components[i], s.desc->components[i].type, list->elements[i]);
        }
        std::vector<const Platform::Component*> added;
        for (const auto& c : current) {
            const bool known = std::any_of(s.components.begin(), s.components.end(),
                                           [&c](const auto& k) { return k.component.Get() == c.get(); });
            if (!known && !c->IsDestroyed()) {
                added.push_back(c.get());
            }
        }
        if (list != nullptr && std::find(removed.begin(), removed.end(), true) != removed.end()) {
            if (added.empty() || std::find(removed.begin(), removed.end(), false) != removed.end()) {
                RemoveElements(*list, removed, _edits);
            }
        }
        if (!added.empty()) {
            AddComponents(node, list, removed, added);
        }
        // Objects a tool destroyed go; those it made cannot be written yet.
        const auto& children = object->GetTransform().Children();
        size_t alive = 0;
        std::vector<bool> gone(s.children.size(), false);
        for (size_t i = 0; i < s.children.size(); ++i) {
            if (s.children[i].object.Get() == nullptr) {
                gone[i] = true;
            } else {
                ++alive;
                Object(s.children[i], node.Member("children")->elements[i]);
            }
        }
        if (children.size() != alive) {
            throw std::runtime_error("object '" + s.desc->path + "': a tool made new children, which cannot be written");
        }
        if (std::find(gone.begin(), gone.end(), true) != gone.end()) {
            RemoveElements(*node.Member("children"), gone, _edits);
        }
    }

    void Remove(const Located& array, const std::vector<bool>& removed) { RemoveElements(array, removed, _edits); }

    std::string Apply() {
        // From the back; of two edits at one place the cut goes first, so an insertion there survives it.
        std::sort(_edits.begin(), _edits.end(), [](const Edit& a, const Edit& b) {
            return a.begin != b.begin ? a.begin > b.begin : a.end > b.end;
        });
        std::string out = _text;
        for (const auto& e : _edits) {
            out.replace(e.begin, e.end - e.begin, e.text);
        }
        return out;
    }

private:
    void WriteComponent(const SceneSnapshot::ComponentState& state, const std::string& type, const Located& node) {
        const ComponentTypeInfo* info = _registry.Find(type);
        const Platform::Component& c = *state.component.Get();
        for (size_t f = 0; f < info->fields.size(); ++f) {
            const FieldInfo& field = info->fields[f];
            const nlohmann::json now = field.write(c, _w);
            if (now == state.fields[f]) {
                continue;
            }
            const Ordered value = ToOrdered(now);
            if (const Located* at = node.Member(field.name)) {
                const bool oneLine = _text.find('\n', at->begin) >= at->end;
                const std::string text =
                    oneLine ? OneLine(value) : Format(value, LineIndent(_text, at->begin), _inlineNumbers);
                _edits.push_back({at->begin, at->end, text});
            } else {
                const Located& last = node.members.back().second;
                const int indent = LineIndent(_text, last.begin);
                _edits.push_back({last.end, last.end,
                                  ",\n" + std::string(static_cast<size_t>(indent), ' ') + Ordered(field.name).dump() +
                                      ": " + Format(value, indent, _inlineNumbers)});
            }
        }
    }

    // A new component: its type, then every setting a file must give or that differs from the default.
    Ordered Describe(const Platform::Component& c) const {
        const std::string type = _registry.NameOf(c);
        const ComponentTypeInfo* info = _registry.Find(type);
        if (info == nullptr) {
            throw std::runtime_error("a tool added a component of unregistered type '" + type + "'");
        }
        Ordered out;
        out["type"] = type;
        for (const FieldInfo& field : info->fields) {
            const nlohmann::json now = field.write(c, _w);
            if (field.required || now != field.write(*info->prototype, _w)) {
                out[field.name] = ToOrdered(now);
            }
        }
        return out;
    }

    void AddComponents(const Located& node, const Located* list,
                       const std::vector<bool>& removed, const std::vector<const Platform::Component*>& added) {
        if (list == nullptr) {
            const Located& last = node.members.back().second;
            const int indent = LineIndent(_text, last.begin);
            Ordered all = Ordered::array();
            for (const auto* c : added) {
                all.push_back(Describe(*c));
            }
            _edits.push_back({last.end, last.end,
                              ",\n" + std::string(static_cast<size_t>(indent), ' ') + "\"components\": " +
                                  Format(all, indent, _inlineNumbers)});
            return;
        }
        const bool allRemoved = std::find(removed.begin(), removed.end(), false) == removed.end();
        const int listIndent = LineIndent(_text, list->begin);
        const int indent = list->elements.empty() || allRemoved ? listIndent + 1 : LineIndent(_text, list->elements.back().begin);
        const std::string pad(static_cast<size_t>(indent), ' ');
        std::string text;
        for (const auto* c : added) {
            text += (text.empty() ? "" : ",\n") + pad + Format(Describe(*c), indent, _inlineNumbers);
        }
        if (list->elements.empty() || allRemoved) {
            _edits.push_back({list->begin + 1, list->end - 1,
                              "\n" + text + "\n" + std::string(static_cast<size_t>(listIndent), ' ')});
        } else {
            // After the last element that stays.
            size_t lastKept = list->elements.size() - 1;
            while (removed[lastKept]) {
                --lastKept;
            }
            const size_t at = list->elements[lastKept].end;
            _edits.push_back({at, at, ",\n" + text});
        }
    }

    const std::string& _text;
    const ComponentRegistry& _registry;
    const WriteContext& _w;
    bool _inlineNumbers = true;
    std::vector<Edit> _edits;
};

} // namespace

std::string FormatJson(const nlohmann::json& value, int indent, bool inlineNumbers) {
    return Format(ToOrdered(value), indent, inlineNumbers);
}

SceneSnapshot::SceneSnapshot(const SceneDescription& description, const std::vector<GameObject*>& roots,
                             AssetDatabase& assets)
    : _description(description), _assets(assets) {
    std::unordered_map<const GameObject*, std::string> paths;
    // Paths first: a setting may name any object of the file.
    std::vector<const ObjectDesc*> stack;
    std::vector<GameObject*> built;
    for (size_t i = 0; i < roots.size(); ++i) {
        stack.push_back(&description.roots.at(i));
        built.push_back(roots[i]);
    }
    while (!stack.empty()) {
        const ObjectDesc* d = stack.back();
        GameObject* o = built.back();
        stack.pop_back();
        built.pop_back();
        paths[o] = d->path;
        const auto& children = o->GetTransform().Children();
        for (size_t i = 0; i < children.size() && i < d->children.size(); ++i) {
            stack.push_back(&d->children[i]);
            built.push_back(&children[i]->GetGameObject());
        }
    }
    const WriteContext w(assets, std::move(paths));
    for (size_t i = 0; i < roots.size(); ++i) {
        ObjectState state;
        Snap(description.roots.at(i), *roots[i], assets.Registry(), w, state);
        _roots.push_back(std::move(state));
    }
}

SceneSnapshot::~SceneSnapshot() = default;

std::string SceneSnapshot::Rewrite(const std::string& original) const {
    std::unordered_map<const GameObject*, std::string> paths;
    for (const auto& r : _roots) {
        MapPaths(r, paths);
    }
    const WriteContext w(_assets, std::move(paths));
    Locator locator(original);
    const Located document = locator.Value();
    Rewriter rewriter(original, _assets.Registry(), w);
    if (_description.isPrefab) {
        if (_roots.front().object.Get() == nullptr) {
            throw std::runtime_error("object '" + _roots.front().desc->path + "': a tool destroyed the prefab's root");
        }
        rewriter.Object(_roots.front(), *document.Member("root"));
    } else {
        const Located& objects = *document.Member("objects");
        std::vector<bool> gone(_roots.size(), false);
        for (size_t i = 0; i < _roots.size(); ++i) {
            if (_roots[i].object.Get() == nullptr) {
                gone[i] = true;
            } else {
                rewriter.Object(_roots[i], objects.elements[i]);
            }
        }
        if (std::find(gone.begin(), gone.end(), true) != gone.end()) {
            rewriter.Remove(objects, gone);
        }
    }
    return rewriter.Apply();
}

} // namespace Platform
