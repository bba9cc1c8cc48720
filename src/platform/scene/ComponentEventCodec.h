/*
 * Turns an event's wired listeners from scene JSON into component and method pointers, and back
 * again. A value is first checked against the described objects, where each faulty listener gets
 * its own error, and only then read against the built ones. Reading repeats none of those checks,
 * so it must be given a value that passed. Copying and writing go through the same wired list, so
 * handlers that code added with AddListener are neither copied nor written.
 */
#pragma once

#include "platform/scene/ComponentEvent.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneFile.h"

#include <string>

namespace Platform {

// How a ComponentEvent setting is checked, read and copied. Only the .cpp that declares such a
// setting includes this; the event itself (ComponentEvent.h) needs none of it.
template <class... Args>
struct FieldCodec<ComponentEvent<Args...>> {
    static std::string TypeName() { return "event"; }

    // "Type.Method" split at the last dot.
    static bool Split(const std::string& text, std::string& type, std::string& method) {
        // "A.B.Run" gives type "A.B" and method "Run". "Run", ".Run" and "A." are refused with
        // both outputs left untouched, so neither half is empty on success.
        const size_t dot = text.rfind('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == text.size()) {
            return false;
        }
        type = text.substr(0, dot);
        method = text.substr(dot + 1);
        return true;
    }

    static void Validate(const Json& v, ValidationContext& c) {
        if (!v.is_array()) {
            c.Error("expected a list of listeners {\"target\": path, \"method\": \"Type.Operation\"}, found " +
                    DescribeJson(v));
            return;
        }
        for (size_t i = 0; i < v.size(); ++i) {
            const Json& l = v[i];
            const std::string where = "listener " + std::to_string(i + 1) + ": ";
            // The presence tests come before the indexing, because a const Json must not be
            // indexed by a key it lacks. The size test refuses any extra key.
            if (!l.is_object() || !l.contains("target") || !l.contains("method") || !l["target"].is_string() ||
                !l["method"].is_string() || l.size() != 2) {
                c.Error(where + "expected {\"target\": path, \"method\": \"Type.Operation\"}");
                continue;
            }
            std::string type;
            std::string method;
            if (!Split(l["method"].get<std::string>(), type, method)) {
                c.Error(where + "\"method\" is written \"Type.Operation\", found \"" + l["method"].get<std::string>() + "\"");
                continue;
            }
            const std::string path = l["target"].get<std::string>();
            const ObjectDesc* target = c.File().Find(path);
            if (target == nullptr) {
                c.Error(where + "no object '" + path + "' in this file");
                continue;
            }
            bool hasType = false;
            // The name must match exactly: a component of a type derived from the named one does
            // not count. Read compares names the same way.
            for (const auto& component : target->components) {
                hasType = hasType || component.type == type;
            }
            if (!hasType) {
                c.Error(where + "object '" + path + "' has no " + type);
                continue;
            }
            const ComponentTypeInfo* info = c.Registry().Find(type);
            const MethodInfo* m = info != nullptr ? info->Method(method) : nullptr;
            if (m == nullptr) {
                c.Error(where + type + " has no operation '" + method + "' that events may call");
            } else if (!m->template Takes<Args...>()) {
                // Joins the kinds of the event's arguments with ", ". An event without arguments
                // leaves this empty, and the message ends in "passes ()".
                std::string wanted;
                ((wanted += (wanted.empty() ? "" : ", ") + FieldCodec<Args>::TypeName()), ...);
                c.Error(where + type + "." + method + " takes " + m->signatureText + " but this event passes (" + wanted +
                        ")");
            }
        }
    }

    static void Read(ComponentEvent<Args...>& out, const Json& v, const BuildContext& b) {
        auto& listeners = out.MutableListeners();
        listeners.clear();
        const ComponentRegistry& registry = b.Assets().Registry();
        for (const Json& l : v) {
            std::string type;
            std::string method;
            // The result of Split is not looked at, since Validate has already refused text that
            // does not split.
            Split(l["method"].get<std::string>(), type, method);
            GameObject* object = b.ResolveObject(l["target"]);
            // The file names an object and a type, so if the object carries two components of that
            // type, the first one is wired.
            for (const auto& component : object->Components()) {
                if (registry.NameOf(*component) == type) {
                    // The method pointer points into the registry's own type info, so the registry
                    // must outlive the event.
                    listeners.push_back({component.get(), registry.Find(type)->Method(method)});
                    break;
                }
            }
        }
    }

    static void Copy(ComponentEvent<Args...>& out, const ComponentEvent<Args...>& in, const CopyContext& c) {
        auto& listeners = out.MutableListeners();
        listeners.clear();
        for (const auto& l : in.Listeners()) {
            // The target is remapped to the copied tree, while the method pointer is shared, as it
            // belongs to the type and not to an instance.
            listeners.push_back({c.Remap(l.target.Get()), l.method});
        }
    }

    static Json Write(const ComponentEvent<Args...>& in, const WriteContext& w) {
        Json out = Json::array();
        for (const auto& l : in.Listeners()) {
            const Component* target = l.target.Get();
            if (target == nullptr || l.method == nullptr) {
                continue; // a listener whose component is gone is not called either
            }
            out.push_back(Json{{"target", w.Reference(&target->GetGameObject())},
                               {"method", w.Registry().NameOf(*target) + "." + l.method->name}});
        }
        return out;
    }
};

} // namespace Platform
