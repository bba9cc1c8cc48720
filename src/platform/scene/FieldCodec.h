/*
 * Gives each kind of setting one set of static functions, chosen at compile time from the
 * setting's C++ type; a type without a specialisation fails to compile, because the general
 * template is only declared. Validate must accept a value before Read is given it: Validate
 * reports problems through its context, while Read indexes and converts without checking again.
 * Copy serves the duplication of an object tree, where references have to be redirected, and Write
 * produces JSON for saving. Optionals and lists hand their contents to the codec of the inner
 * type, so they nest freely. References and assets leave the lookups to the context they are
 * passed.
 */
#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeName.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/EnumNames.h"
#include "platform/scene/FieldContext.h"
#include "platform/scene/Project.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Platform {

std::string DescribeJson(const Json& value); // "a number", "a string", ...
// A float as the shortest decimal that reads back as the same float (0.7f as 0.7, not 0.699999988).
Json FloatJson(float value);

namespace Detail {
// Empty when the number, or each number of the list, stays finite stored as a float (1e39 is a fine
// double but an infinite float); otherwise which one does not.
std::string FloatRangeProblem(const Json& v);
} // namespace Detail

// How one kind of setting is checked, read, copied and written. One specialisation per kind.
template <class T>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
    static std::string TypeName() { return "bool"; }
    static void Validate(const Json& v, ValidationContext& c) {
        // Only JSON true and false pass; 0, 1 and "true" are refused.
        if (!v.is_boolean()) {
            c.Error("expected true or false, found " + DescribeJson(v));
        }
    }
    static void Read(bool& out, const Json& v, const BuildContext&) { out = v.get<bool>(); }
    static void Copy(bool& out, const bool& in, const CopyContext&) { out = in; }
    static Json Write(const bool& in, const WriteContext&) { return in; }
};

template <>
struct FieldCodec<int32_t> {
    static std::string TypeName() { return "int"; }
    static void Validate(const Json& v, ValidationContext& c) {
        // The separate unsigned test is needed because get<int64_t>() wraps very large values:
        // 18446744073709551615 becomes -1 and would pass the first two bounds. A float such as 3.0
        // is refused even though it is whole.
        if (!v.is_number_integer() || v.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
            v.get<int64_t>() > std::numeric_limits<int32_t>::max() ||
            (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))) {
            c.Error("expected a 32-bit integer, found " + DescribeJson(v));
        }
    }
    static void Read(int32_t& out, const Json& v, const BuildContext&) { out = static_cast<int32_t>(v.get<int64_t>()); }
    static void Copy(int32_t& out, const int32_t& in, const CopyContext&) { out = in; }
    static Json Write(const int32_t& in, const WriteContext&) { return in; }
};

template <>
struct FieldCodec<float> {
    static std::string TypeName() { return "float"; }
    static void Validate(const Json& v, ValidationContext& c) {
        // The type is settled first, because FloatRangeProblem returns an empty text for anything
        // that is not a number.
        if (!v.is_number()) {
            c.Error("expected a number, found " + DescribeJson(v));
        } else if (const std::string range = Detail::FloatRangeProblem(v); !range.empty()) {
            c.Error(range);
        }
    }
    static void Read(float& out, const Json& v, const BuildContext&) { out = v.get<float>(); }
    static void Copy(float& out, const float& in, const CopyContext&) { out = in; }
    static Json Write(const float& in, const WriteContext&) { return FloatJson(in); }
};

template <>
struct FieldCodec<std::string> {
    static std::string TypeName() { return "string"; }
    static void Validate(const Json& v, ValidationContext& c) {
        if (!v.is_string()) {
            c.Error("expected a string, found " + DescribeJson(v));
        }
    }
    static void Read(std::string& out, const Json& v, const BuildContext&) { out = v.get<std::string>(); }
    static void Copy(std::string& out, const std::string& in, const CopyContext&) { out = in; }
    static Json Write(const std::string& in, const WriteContext&) { return in; }
};

namespace Detail {
// Both bounds are inclusive. Only length and element type are checked; whether the numbers fit a
// float or a channel is left to the caller.
inline bool NumberArray(const Json& v, size_t min, size_t max) {
    if (!v.is_array() || v.size() < min || v.size() > max) {
        return false;
    }
    for (const auto& e : v) {
        if (!e.is_number()) {
            return false;
        }
    }
    return true;
}
} // namespace Detail

template <>
struct FieldCodec<Vector2> {
    static std::string TypeName() { return "Vector2"; }
    static void Validate(const Json& v, ValidationContext& c) {
        // The shape check comes first so that each value gets one message: a list that is too
        // short is never also reported for its range.
        if (!Detail::NumberArray(v, 2, 2)) {
            c.Error("expected [x, y], found " + DescribeJson(v));
        } else if (const std::string range = Detail::FloatRangeProblem(v); !range.empty()) {
            c.Error(range);
        }
    }
    static void Read(Vector2& out, const Json& v, const BuildContext&) { out = {v[0].get<float>(), v[1].get<float>()}; }
    static void Copy(Vector2& out, const Vector2& in, const CopyContext&) { out = in; }
    static Json Write(const Vector2& in, const WriteContext&) { return Json::array({FloatJson(in.x), FloatJson(in.y)}); }
};

template <>
struct FieldCodec<Vector3> {
    static std::string TypeName() { return "Vector3"; }
    static void Validate(const Json& v, ValidationContext& c) {
        // z may be left out, so [1, 2] is valid and Read turns it into (1, 2, 0).
        if (!Detail::NumberArray(v, 2, 3)) {
            c.Error("expected [x, y] or [x, y, z], found " + DescribeJson(v));
        } else if (const std::string range = Detail::FloatRangeProblem(v); !range.empty()) {
            c.Error(range);
        }
    }
    static void Read(Vector3& out, const Json& v, const BuildContext&) {
        // The size is tested before v[2] is touched, since indexing a const JSON list past its end
        // is undefined.
        out = {v[0].get<float>(), v[1].get<float>(), v.size() > 2 ? v[2].get<float>() : 0.0f};
    }
    static void Copy(Vector3& out, const Vector3& in, const CopyContext&) { out = in; }
    // All three components are written, so a value read from [1, 2] is saved with an explicit z of
    // 0.
    static Json Write(const Vector3& in, const WriteContext&) {
        return Json::array({FloatJson(in.x), FloatJson(in.y), FloatJson(in.z)});
    }
};

// [r, g, b] or [r, g, b, a] with channels 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
    static std::string TypeName() { return "Color"; }
    static bool ParseHex(const std::string& s, Color& out);
    static void Validate(const Json& v, ValidationContext& c);
    static void Read(Color& out, const Json& v, const BuildContext&);
    static void Copy(Color& out, const Color& in, const CopyContext&) { out = in; }
    // The hex form is never written: a colour read from "#ff8000" is saved as four numbers, about
    // [1, 0.502, 0, 1].
    static Json Write(const Color& in, const WriteContext&) {
        return Json::array({FloatJson(in.r), FloatJson(in.g), FloatJson(in.b), FloatJson(in.a)});
    }
};

// A layer number or a layer name from project.json.
template <>
struct FieldCodec<Layer> {
    static std::string TypeName() { return "layer"; }
    static void Validate(const Json& v, ValidationContext& c);
    static void Read(Layer& out, const Json& v, const BuildContext& b);
    static void Copy(Layer& out, const Layer& in, const CopyContext&) { out = in; }
    static Json Write(const Layer& in, const WriteContext& w);
    // Shared with the object's own "layer" key.
    static int Resolve(const Json& v, const Project& project);
};

// The mask's integer value, or a list of layer names and numbers.
template <>
struct FieldCodec<LayerMask> {
    static std::string TypeName() { return "layer mask"; }
    static void Validate(const Json& v, ValidationContext& c);
    static void Read(LayerMask& out, const Json& v, const BuildContext& b);
    static void Copy(LayerMask& out, const LayerMask& in, const CopyContext&) { out = in; }
    // The layers' names (numbers for unnamed ones), lowest first.
    static Json Write(const LayerMask& in, const WriteContext& w);
};

// Covers the enums that satisfy NamedEnum, using their EnumNames table in both directions. Files
// hold the names, not the numeric values, so renumbering an enum keeps files readable while
// renaming an entry does not.
template <NamedEnum E>
struct FieldCodec<E> {
    static std::string TypeName() { return ShortTypeName(typeid(E)); }
    static void Validate(const Json& v, ValidationContext& c) {
        // A match must be exact, including case. A value that is not a string and an unknown name
        // both fall through to the same message.
        if (v.is_string()) {
            for (const auto& [name, value] : EnumNames<E>::Values) {
                if (name == v.get<std::string>()) {
                    return;
                }
            }
        }
        // Built only once the check has failed; joins the table's names as "A, B, C".
        std::string names;
        for (const auto& [name, value] : EnumNames<E>::Values) {
            names += (names.empty() ? "" : ", ") + std::string(name);
        }
        c.Error(fmt::format("expected one of {}, found {}", names, DescribeJson(v)));
    }
    // The loop does not stop at a match, so if a name stood in the table twice the later entry
    // would win. Without a match `out` keeps its old value, which Validate rules out for checked
    // input.
    static void Read(E& out, const Json& v, const BuildContext&) {
        for (const auto& [name, value] : EnumNames<E>::Values) {
            if (name == v.get<std::string>()) {
                out = value;
            }
        }
    }
    static void Copy(E& out, const E& in, const CopyContext&) { out = in; }
    static Json Write(const E& in, const WriteContext&) {
        // The first entry with the value wins, so of two names for one value the earlier is
        // written. A value missing from the table becomes null.
        for (const auto& [name, value] : EnumNames<E>::Values) {
            if (value == in) {
                return std::string(name);
            }
        }
        return nullptr;
    }
};

// References to objects: a path from the file's root ("UI/Start"), {"prefab": "prefabs/x.json"} for the
// root of a prefab, or null for none. Held as Ref, so a target destroyed in play reads as gone.
template <>
struct FieldCodec<Ref<GameObject>> {
    static std::string TypeName() { return "object reference"; }
    // A null test accepts any object, and the empty type name makes the message ask for "an
    // object".
    static void Validate(const Json& v, ValidationContext& c) { c.CheckReference(v, nullptr, {}); }
    // A path that the context does not know resolves to null without an error, so the file's
    // objects must have been added to it before settings are read.
    static void Read(Ref<GameObject>& out, const Json& v, const BuildContext& b) { out = b.ResolveObject(v); }
    // A target inside the copied tree is replaced by its copy and one outside it is kept. The
    // context must therefore hold the whole tree before fields are copied.
    static void Copy(Ref<GameObject>& out, const Ref<GameObject>& in, const CopyContext& c) { out = c.Remap(in.Get()); }
    static Json Write(const Ref<GameObject>& in, const WriteContext& w) { return w.Reference(in.Get()); }
};

// As a full specialisation this is chosen ahead of the component template below. Files name the
// owning object, and the transform is taken from it, so no component test is passed.
template <>
struct FieldCodec<Ref<Transform>> {
    static std::string TypeName() { return "Transform reference"; }
    static void Validate(const Json& v, ValidationContext& c) { c.CheckReference(v, nullptr, {}); }
    static void Read(Ref<Transform>& out, const Json& v, const BuildContext& b) {
        GameObject* o = b.ResolveObject(v);
        out = o != nullptr ? &o->GetTransform() : nullptr;
    }
    static void Copy(Ref<Transform>& out, const Ref<Transform>& in, const CopyContext& c) {
        // Remaps the owning object and then takes the copy's transform, so this needs only the
        // object pairs in the context. The test of `in` comes first because a gone or empty
        // reference has no object to ask.
        GameObject* o = c.Remap(in ? &in->GetGameObject() : nullptr);
        out = o != nullptr ? &o->GetTransform() : nullptr;
    }
    static Json Write(const Ref<Transform>& in, const WriteContext& w) {
        return w.Reference(in ? &in->GetGameObject() : nullptr);
    }
};

// References to components. The contexts are not templates, so each C supplies its own Is as a
// plain function pointer, and one lookup serves all component types.
template <class C>
    requires std::is_base_of_v<Component, C>
struct FieldCodec<Ref<C>> {
    static std::string TypeName() { return ShortTypeName(typeid(C)) + " reference"; }
    // The dynamic cast also accepts classes derived from C, so a reference to a base type can be
    // met by any of its subclasses.
    static bool Is(const Component& c) { return dynamic_cast<const C*>(&c) != nullptr; }
    static void Validate(const Json& v, ValidationContext& c) { c.CheckReference(v, &Is, ShortTypeName(typeid(C))); }
    static void Read(Ref<C>& out, const Json& v, const BuildContext& b) {
        // The component found has already passed Is, so the cast only recovers the type; a null
        // result stays null.
        out = dynamic_cast<C*>(b.ResolveComponent(v, &Is));
    }
    static void Copy(Ref<C>& out, const Ref<C>& in, const CopyContext& c) {
        // Uses the component overload of Remap, which keeps the exact component even when an
        // object carries several of type C.
        out = dynamic_cast<C*>(c.Remap(in.Get()));
    }
    static Json Write(const Ref<C>& in, const WriteContext& w) {
        // The file names only the object. Reading it back gives the first component there that
        // passes Is, whichever one was referenced.
        const auto* component = dynamic_cast<const Component*>(in.Get());
        return w.Reference(component != nullptr ? &component->GetGameObject() : nullptr);
    }
};

// Assets: a path under assets/ ("art/barber.svg"), or null for none.
template <Asset A>
struct FieldCodec<const A*> {
    static std::string TypeName() { return std::string(AssetTraits<A>::Name); }
    static void Validate(const Json& v, ValidationContext& c) {
        if (v.is_null()) {
            return;
        }
        if (!v.is_string()) {
            c.Error(fmt::format("expected the path of a {} under assets/, found {}", AssetTraits<A>::Name, DescribeJson(v)));
            return;
        }
        // Check answers with an empty text when the path is usable as an A, otherwise with the
        // message to report.
        const std::string problem = c.Assets().template Check<A>(v.get<std::string>());
        if (!problem.empty()) {
            c.Error(problem);
        }
    }
    static void Read(const A*& out, const Json& v, const BuildContext& b) {
        out = v.is_null() ? nullptr : b.Assets().template Get<A>(v.get<std::string>());
    }
    // Copies the pointer, not the asset, so the original and the copy share one asset and neither
    // codec call creates or frees anything.
    static void Copy(const A*& out, const A* const& in, const CopyContext&) { out = in; }
    static Json Write(const A* const& in, const WriteContext& w) { return w.AssetPath(in); }
};

// null for none, else the value.
template <class T>
struct FieldCodec<std::optional<T>> {
    static std::string TypeName() { return "optional " + FieldCodec<T>::TypeName(); }
    static void Validate(const Json& v, ValidationContext& c) {
        if (!v.is_null()) {
            FieldCodec<T>::Validate(v, c);
        }
    }
    static void Read(std::optional<T>& out, const Json& v, const BuildContext& b) {
        if (v.is_null()) {
            out.reset();
            return;
        }
        // Starts from a fresh T so that nothing of the previous content remains, and `out` changes
        // only after the inner Read has finished.
        T value{};
        FieldCodec<T>::Read(value, v, b);
        out = std::move(value);
    }
    static void Copy(std::optional<T>& out, const std::optional<T>& in, const CopyContext& c) {
        if (!in) {
            out.reset();
            return;
        }
        // Goes through the inner codec because plain assignment would leave a reference inside the
        // optional pointing into the original tree.
        T value{};
        FieldCodec<T>::Copy(value, *in, c);
        out = std::move(value);
    }
    static Json Write(const std::optional<T>& in, const WriteContext& w) {
        return in ? FieldCodec<T>::Write(*in, w) : Json(nullptr);
    }
};

// A list whose elements use the codec of T, so a list of lists works too. Element order is kept in
// every direction.
template <class T>
struct FieldCodec<std::vector<T>> {
    static std::string TypeName() { return "list of " + FieldCodec<T>::TypeName(); }
    static void Validate(const Json& v, ValidationContext& c) {
        if (!v.is_array()) {
            c.Error("expected a list, found " + DescribeJson(v));
            return;
        }
        // Elements are checked in order and a bad one does not stop the rest. For a list of
        // references this makes one CheckReference call per element, which is what its element
        // counting relies on.
        for (const auto& e : v) {
            FieldCodec<T>::Validate(e, c);
        }
    }
    static void Read(std::vector<T>& out, const Json& v, const BuildContext& b) {
        // The file's list replaces any defaults already in `out`; it is not appended to them.
        out.clear();
        out.reserve(v.size());
        for (const auto& e : v) {
            // A separate item gives the codec a real T& to fill, which the packed elements of
            // std::vector<bool> could not provide.
            T item{};
            FieldCodec<T>::Read(item, e, b);
            out.push_back(std::move(item));
        }
    }
    static void Copy(std::vector<T>& out, const std::vector<T>& in, const CopyContext& c) {
        // `out` and `in` must be different lists, since clearing comes before reading. Each
        // element then goes through its codec so that references in the list are remapped.
        out.clear();
        out.reserve(in.size());
        for (const auto& e : in) {
            T item{};
            FieldCodec<T>::Copy(item, e, c);
            out.push_back(std::move(item));
        }
    }
    static Json Write(const std::vector<T>& in, const WriteContext& w) {
        // Starting from an explicit array makes an empty list come out as [], where a default Json
        // would be null and fail Validate.
        Json out = Json::array();
        for (const auto& e : in) {
            out.push_back(FieldCodec<T>::Write(e, w));
        }
        return out;
    }
};

} // namespace Platform
