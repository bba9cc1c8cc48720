#pragma once

#include "platform/core/ObjectCopier.h"
#include "platform/scene/FieldCodec.h"
#include "platform/scene/MethodInfo.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace Platform {

// One setting of a component type: its name in scene files, its kind, and whether a file must give it.
struct FieldInfo {
    std::string name;
    std::string typeName;
    bool required = false;
    bool reference = false; // a pointer: null stands for none
    std::function<void(const Json&, ValidationContext&)> validate;
    std::function<void(Component&, const Json&, const BuildContext&)> read;
    std::function<void(Component&, const Component&, const CopyContext&)> copy;
    // The value as a file would give it (the content tool writes files back with it).
    std::function<Json(const Component&, const WriteContext&)> write;
    // A list of which one element is used, picked by the stored number `pickedBy` (PickedBy); empty
    // for any other setting.
    std::string pickedBy;
    ElementPick pick = nullptr;
};

// Another component that one takes from its own object when it starts, and cannot do without.
struct Requirement {
    std::string typeName; // "Collider2D"
    ComponentTest test;   // passes for that type and every type derived from it
    std::string unlessSet; // a reference setting that stands in for it when a file gives it; "" for none
};

// A check of one component's settings taken together, beyond what each field's kind allows: run by the
// scene check once every field of the component passed its own. `settings` is the component's object in
// the file ("type" included), `object` the described object that carries it; problems go to
// `context.Error`, whose place names the component.
using ComponentCheck = std::function<void(const Json& settings, const ObjectDesc& object, ValidationContext& context)>;

struct ComponentTypeInfo {
    std::string name;
    std::type_index type;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::vector<Requirement> requirements;
    std::vector<ComponentCheck> checks;
    // A spare instance for type tests and default values; never attached, never run.
    std::unique_ptr<Component> prototype;

    const FieldInfo* Field(const std::string& fieldName) const;
    const MethodInfo* Method(const std::string& methodName) const;
};

// Declares the settings of component type T, once. Value settings are optional in files and default
// to what a freshly made T holds; references are required (write null for none) unless Optional().
//
// The component's header only declares it (ComponentDeclarationFwd.h); its .cpp, which includes this
// header, holds the body:
//   void Rotation::Declare(Platform::ComponentDeclaration<Rotation>& d) {
//       d.Field("_speed", &Rotation::_speed);
//       d.Field("_rotator", &Rotation::_rotator);
//   }
template <class T>
class ComponentDeclaration {
public:
    explicit ComponentDeclaration(ComponentTypeInfo& info) : _info(info) {}

    template <class V>
    ComponentDeclaration& Field(std::string name, V T::*member) {
        using Codec = FieldCodec<V>;
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = Codec::TypeName();
        f.required = IsRef<V>::value;
        f.reference = IsRef<V>::value;
        f.validate = [](const Json& v, ValidationContext& c) { Codec::Validate(v, c); };
        f.read = [member](Component& c, const Json& v, const BuildContext& b) {
            Codec::Read(static_cast<T&>(c).*member, v, b);
        };
        f.copy = [member](Component& to, const Component& from, const CopyContext& c) {
            Codec::Copy(static_cast<T&>(to).*member, static_cast<const T&>(from).*member, c);
        };
        f.write = [member](const Component& c, const WriteContext& w) {
            return Codec::Write(static_cast<const T&>(c).*member, w);
        };
        _info.fields.push_back(std::move(f));
        return *this;
    }
    // An operation that events in scene files may call: {"target": "Path", "method": "Type.Name"}.
    template <class... Args>
    ComponentDeclaration& Method(std::string name, void (T::*method)(Args...)) {
        std::function<void(Component&, std::decay_t<Args>...)> call = [method](Component& c, std::decay_t<Args>... args) {
            (static_cast<T&>(c).*method)(args...);
        };
        std::string text;
        ((text += (text.empty() ? "" : ", ") + FieldCodec<std::decay_t<Args>>::TypeName()), ...);
        _info.methods.push_back(MethodInfo{std::move(name), std::type_index(typeid(void(std::decay_t<Args>...))),
                                           "(" + text + ")", std::any(std::move(call))});
        return *this;
    }
    // The last declared setting may be left out of a file.
    ComponentDeclaration& Optional() {
        _info.fields.back().required = false;
        return *this;
    }
    // The last declared setting must be given by every file.
    ComponentDeclaration& Required() {
        _info.fields.back().required = true;
        return *this;
    }
    // The last declared setting, a list, must hold at least one element.
    ComponentDeclaration& NonEmpty() {
        FieldInfo& f = _info.fields.back();
        f.validate = [inner = std::move(f.validate)](const Json& v, ValidationContext& c) {
            inner(v, c);
            if (v.is_array() && v.empty()) {
                c.Error("expected at least one element, found an empty list");
            }
        };
        return *this;
    }
    // The last declared setting must be given by every file, and not as null: a reference or an asset
    // that T cannot do without.
    ComponentDeclaration& NotNull() {
        FieldInfo& f = _info.fields.back();
        f.required = true;
        f.validate = [inner = std::move(f.validate), type = f.typeName](const Json& v, ValidationContext& c) {
            if (v.is_null()) {
                c.Error("expected " + std::string(IsVowel(type) ? "an " : "a ") + type + ", found null");
                return;
            }
            inner(v, c);
        };
        return *this;
    }
    // T takes a C (or a type derived from it) from its own object when it starts, so a file must put one
    // beside it. With `unlessSet`, a file that gives that reference setting (not null) needs none.
    template <class C>
    ComponentDeclaration& Requires(std::string unlessSet = {}) {
        _info.requirements.push_back({ShortTypeName(typeid(C)), &FieldCodec<Ref<C>>::Is, std::move(unlessSet)});
        return *this;
    }
    // The last declared setting, a list of prefab references, is used one element at a time: `pick`
    // gives the element for the number stored under `key` (0 when none is) and the list's length. A
    // scene load reads and checks the picked prefab with the scene and only the paths of the others,
    // each of which is checked in full by the load that picks it; a check without stored numbers (the
    // content tool, the lint) reads every one.
    ComponentDeclaration& PickedBy(std::string key, ElementPick pick) {
        FieldInfo& f = _info.fields.back();
        f.pickedBy = key;
        f.pick = pick;
        f.validate = [inner = std::move(f.validate), key = std::move(key), pick](const Json& v, ValidationContext& c) {
            const std::optional<int32_t> stored = c.Stored(key);
            const size_t picked = stored && v.is_array() && !v.empty() ? pick(*stored, v.size()) : 0;
            if (!stored || !v.is_array() || picked >= v.size()) {
                inner(v, c);
                return;
            }
            const ValidationContext::PickedElement only(c, picked);
            inner(v, c);
        };
        return *this;
    }
    // A file is refused when `check` finds a problem with this component's settings as a whole.
    ComponentDeclaration& Check(ComponentCheck check) {
        _info.checks.push_back(std::move(check));
        return *this;
    }

private:
    static bool IsVowel(const std::string& word) {
        return !word.empty() && std::string("aeiouAEIOU").find(word.front()) != std::string::npos;
    }

    ComponentTypeInfo& _info;
};

// Every component type that scene files may name. Filled once at start-up, read-only afterwards
// (background loads read it from another thread). Scenes copy objects with it.
class ComponentRegistry final : public ObjectCopier {
public:
    // T needs `static void Declare(ComponentDeclaration<T>&)`, or pass `declare` for T without one.
    template <class T>
    void Register(std::string name) {
        Register<T>(std::move(name), [](ComponentDeclaration<T>& d) { T::Declare(d); });
    }
    template <class T>
    void Register(std::string name, const std::function<void(ComponentDeclaration<T>&)>& declare) {
        auto info = std::make_unique<ComponentTypeInfo>(ComponentTypeInfo{
            std::move(name), std::type_index(typeid(T)), []() -> std::unique_ptr<Component> { return Component::Make<T>(); }, {}, {}, {}, {}, nullptr});
        ComponentDeclaration<T> d(*info);
        declare(d);
        info->prototype = info->create();
        Add(std::move(info));
    }

    const ComponentTypeInfo* Find(const std::string& name) const;
    const ComponentTypeInfo* Find(std::type_index type) const;
    // The registered name of the component's dynamic type, or its C++ name.
    std::string NameOf(const Component& component) const;
    // Whether a component of the registered type `name` passes `test`.
    bool IsA(const std::string& name, ComponentTest test) const;
    std::vector<std::string> Names() const;
    // The stored numbers that pick an element of some setting (PickedBy), each once.
    const std::vector<std::string>& PickKeys() const { return _pickKeys; }

    // CloneTree with this registry.
    GameObject& CopyTree(Scene& scene, const GameObject& original, Transform* parent) const override;

private:
    void Add(std::unique_ptr<ComponentTypeInfo> info);

    std::map<std::string, std::unique_ptr<ComponentTypeInfo>> _byName;
    std::map<std::type_index, const ComponentTypeInfo*> _byType;
    std::vector<std::string> _pickKeys;
};

} // namespace Platform
