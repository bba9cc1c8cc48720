#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/TypeName.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/FieldCodec.h"

#include <string>
#include <type_traits>

namespace Platform {

// A component reference setting, as Ref, whose prefab target ({"prefab": "..."}) is built when it is
// first asked for rather than with the scene: a factory naming two dozen level templates builds the
// one that is played. The file is checked whole all the same, the prefab with it. A path of the file
// resolves when the scene is built, as a Ref's does. Asked for on the main thread only.
template <class C>
class PrefabRef {
public:
    PrefabRef() = default;

    // The target, or null when none was set or it is gone; builds the prefab's template the first time.
    C* Get() const {
        if (!_prefab.empty() && !_built) {
            _built = true;
            for (const auto& c : _assets->PrefabRoot(_prefab).Components()) {
                if (auto* target = dynamic_cast<C*>(c.get())) {
                    _ref = target;
                    break;
                }
            }
        }
        return _ref.Get();
    }
    C& operator*() const {
        Get();
        return *_ref;
    }
    C* operator->() const { return &operator*(); }
    explicit operator bool() const { return Get() != nullptr; }

    // The prefab named, empty for a path of the file or none.
    const std::string& Prefab() const { return _prefab; }

private:
    template <class>
    friend struct FieldCodec;

    mutable Ref<C> _ref;
    mutable bool _built = false;
    AssetDatabase* _assets = nullptr;
    std::string _prefab;
};

template <class C>
    requires std::is_base_of_v<Component, C>
struct FieldCodec<PrefabRef<C>> {
    using Eager = FieldCodec<Ref<C>>;
    static std::string TypeName() { return Eager::TypeName(); }
    static void Validate(const Json& v, ValidationContext& c) { Eager::Validate(v, c); }
    static void Read(PrefabRef<C>& out, const Json& v, const BuildContext& b) {
        out = PrefabRef<C>();
        if (v.is_object()) {
            out._assets = &b.Assets();
            out._prefab = v.at("prefab").get<std::string>();
            return;
        }
        Eager::Read(out._ref, v, b);
    }
    static void Copy(PrefabRef<C>& out, const PrefabRef<C>& in, const CopyContext& c) {
        out = in;
        if (in._prefab.empty()) {
            Eager::Copy(out._ref, in._ref, c);
        }
    }
    static Json Write(const PrefabRef<C>& in, const WriteContext& w) {
        if (!in._prefab.empty()) {
            return Json{{"prefab", in._prefab}};
        }
        return Eager::Write(in._ref, w);
    }
};

} // namespace Platform
