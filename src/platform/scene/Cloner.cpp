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

struct Node {
    const GameObject* original;
    size_t parent; // index into the nodes; unused for the first
};

// Pre-order list of the tree as it is now: the copy may be placed inside it, which changes it.
void Snapshot(const GameObject& object, size_t parent, const GameObject& top, const ComponentRegistry& registry,
              std::vector<Node>& nodes) {
    for (const auto& c : object.Components()) {
        const Component& component = *c;
        if (registry.Find(std::type_index(typeid(component))) == nullptr) {
            throw InvalidOperationError("Cannot copy '" + top.Path() + "': its component " +
                                        ShortTypeName(typeid(component)) + " has no declared settings");
        }
    }
    const size_t self = nodes.size();
    nodes.push_back({&object, parent});
    for (const Transform* child : object.GetTransform().Children()) {
        Snapshot(child->GetGameObject(), self, top, registry, nodes);
    }
}
} // namespace

GameObject& CloneTree(Scene& scene, const GameObject& original, Transform* parent, const ComponentRegistry& registry) {
    // Check the parent and every type before making anything, so a failed copy leaves nothing behind.
    if (parent != nullptr && &parent->GetGameObject().GetScene() != &scene) {
        throw InvalidOperationError("Cannot copy '" + original.Path() + "' under '" + parent->GetGameObject().Path() +
                                    "': a parent must be in the same scene");
    }
    std::vector<Node> nodes;
    Snapshot(original, 0, original, registry, nodes);

    CopyContext ctx;
    std::vector<Pair> pairs;
    std::vector<GameObject*> copies;
    copies.reserve(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        const GameObject& from = *nodes[i].original;
        GameObject& copy = scene.CreateObject(from.Name(), i == 0 ? parent : &copies[nodes[i].parent]->GetTransform());
        copies.push_back(&copy);
        const Transform& ft = from.GetTransform();
        Transform& tt = copy.GetTransform();
        tt.SetLocalPosition(ft.LocalPosition());
        tt.SetLocalRotation(ft.LocalRotation());
        tt.SetLocalScale(ft.LocalScale());
        copy.SetLayer(from.Layer());
        copy.SetActive(from.ActiveSelf());
        ctx.Add(&from, &copy);
        for (const auto& c : from.Components()) {
            const Component& component = *c;
            const ComponentTypeInfo* info = registry.Find(std::type_index(typeid(component)));
            Component& made = copy.AddComponent(info->create());
            made.SetEnabled(c->Enabled());
            ctx.Add(c.get(), &made);
            pairs.push_back({c.get(), &made, info});
        }
    }
    GameObject& root = *copies.front();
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

GameObject& ComponentRegistry::CopyTree(Scene& scene, const GameObject& original, Transform* parent) const {
    return CloneTree(scene, original, parent, *this);
}

} // namespace Platform
