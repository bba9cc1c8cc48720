#include "platform/scene/Cloner.h"

#include "platform/core/Errors.h"
#include "platform/core/Scene.h"
#include "platform/scene/ComponentRegistry.h"

#include <typeindex>
#include <vector>

namespace Platform {

namespace {
struct Pair {
    const Component* from;
    Component* to;
    const ComponentTypeInfo* info;
};

GameObject& CopyObjects(Scene& scene, const GameObject& original, Transform* parent, const ComponentRegistry& registry,
                        CopyContext& ctx, std::vector<Pair>& pairs) {
    GameObject& copy = scene.CreateObject(original.Name(), parent);
    const Transform& from = original.GetTransform();
    Transform& to = copy.GetTransform();
    to.SetLocalPosition(from.LocalPosition());
    to.SetLocalRotation(from.LocalRotation());
    to.SetLocalScale(from.LocalScale());
    copy.SetLayer(original.Layer());
    copy.SetActive(original.ActiveSelf());
    ctx.Add(&original, &copy);
    for (const auto& c : original.Components()) {
        const ComponentTypeInfo* info = registry.Find(std::type_index(typeid(*c)));
        if (info == nullptr) {
            throw InvalidOperationError("Cannot copy '" + original.Path() + "': its component " + ShortTypeName(typeid(*c)) +
                                        " has no declared settings");
        }
        Component& made = copy.AddComponent(info->create());
        made.SetEnabled(c->Enabled());
        ctx.Add(c.get(), &made);
        pairs.push_back({c.get(), &made, info});
    }
    for (const Transform* child : from.Children()) {
        CopyObjects(scene, child->GetGameObject(), &to, registry, ctx, pairs);
    }
    return copy;
}
} // namespace

GameObject& CloneTree(Scene& scene, const GameObject& original, Transform* parent, const ComponentRegistry& registry) {
    // Check every type before making anything, so a failed copy leaves nothing behind.
    std::vector<const GameObject*> stack{&original};
    while (!stack.empty()) {
        const GameObject* o = stack.back();
        stack.pop_back();
        for (const auto& c : o->Components()) {
            if (registry.Find(std::type_index(typeid(*c))) == nullptr) {
                throw InvalidOperationError("Cannot copy '" + original.Path() + "': its component " +
                                            ShortTypeName(typeid(*c)) + " has no declared settings");
            }
        }
        for (const Transform* child : o->GetTransform().Children()) {
            stack.push_back(&child->GetGameObject());
        }
    }
    CopyContext ctx;
    std::vector<Pair> pairs;
    GameObject& root = CopyObjects(scene, original, parent, registry, ctx, pairs);
    if (parent == nullptr && original.GetTransform().Parent() != nullptr) {
        // A copy made at the top keeps the original's place in the world.
        root.GetTransform().SetPositionAndRotation(original.GetTransform().Position(), original.GetTransform().Rotation());
        root.GetTransform().SetLocalScale(original.GetTransform().LossyScale());
    }
    for (const auto& p : pairs) {
        for (const auto& field : p.info->fields) {
            field.copy(*p.to, *p.from, ctx);
        }
    }
    return root;
}

} // namespace Platform
