#include "platform/core/Scene.h"

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/core/ObjectCopier.h"

#include <algorithm>

namespace Platform {

namespace {
// Holds off compaction while the scene walks its objects or a hook of one of them runs; released on
// every way out, an exception under the rethrow policy included.
struct Iterating {
    int& depth;
    explicit Iterating(int& d) : depth(d) { ++depth; }
    ~Iterating() { --depth; }
    Iterating(const Iterating&) = delete;
    Iterating& operator=(const Iterating&) = delete;
};

void PreOrder(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (Transform* child : root.GetTransform().Children()) {
        PreOrder(child->GetGameObject(), out);
    }
}
} // namespace

Scene::Scene(std::string name, Engine* engine, const ObjectCopier* copier)
    : _name(std::move(name)), _engine(engine), _copier(copier),
      _sequences(engine != nullptr ? engine->GetClock() : _inertClock,
                 [this](std::exception_ptr e) {
                     if (_engine != nullptr) {
                         _engine->ReportError(std::move(e), "a sequence");
                     }
                 }),
      _streams(engine != nullptr ? engine->GetClock() : _inertClock,
               [this](std::exception_ptr e) {
                   if (_engine != nullptr) {
                       _engine->ReportError(std::move(e), "a stream");
                   }
               }) {}

Scene::~Scene() {
    // Teardown as at an unload: every created component hears OnDestroy, parents before children.
    // By index: an OnDestroy may still make objects and components, which go down with the rest.
    ++_iterating;
    for (size_t i = 0; i < _objects.size(); ++i) {
        GameObject& o = *_objects[i];
        if (!o._destroyed && o.GetTransform().Parent() == nullptr) {
            TearDownSubtree(o, true);
        }
    }
    --_iterating;
    for (auto& list : _hookLists) {
        list.clear();
    }
    _arrivals.clear();
    for (auto& moved : _moved) {
        moved.clear();
    }
    _objects.clear();
    // References that outlive the scene read as gone.
    _handles->Close();
    // After the objects: their OnDestroy may still have used a subsystem's state.
    _extensions.Clear();
}

Engine& Scene::GetEngine() const {
    if (_engine == nullptr) {
        throw InvalidOperationError("Scene '" + _name + "' is not running");
    }
    return *_engine;
}

const Clock& Scene::GetClock() const { return _engine != nullptr ? _engine->GetClock() : _inertClock; }

GameObject& Scene::CreateObject(std::string name, Transform* parent) {
    if (parent != nullptr && &parent->GetGameObject().GetScene() != this) {
        throw InvalidOperationError("A parent must be in the same scene");
    }
    _objects.push_back(std::make_unique<GameObject>(*this, std::move(name), _nextId++));
    GameObject& obj = *_objects.back();
    if (parent != nullptr) {
        obj.GetTransform().SetParent(parent, false);
    }
    return obj;
}

GameObject* Scene::Find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (const auto& o : _objects) {
        if (!o->_destroyed && o->GetTransform().Parent() == nullptr && o->Name() == rootName) {
            if (slash == std::string_view::npos) {
                return o.get();
            }
            if (Transform* t = o->GetTransform().Find(path.substr(slash + 1))) {
                return &t->GetGameObject();
            }
        }
    }
    return nullptr;
}

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> out;
    for (const auto& o : _objects) {
        if (!o->_destroyed && o->GetTransform().Parent() == nullptr) {
            out.push_back(o.get());
        }
    }
    return out;
}

void Scene::ReportHookError(const Component& component, const char* hook) {
    _engine->ReportError(std::current_exception(), std::string(hook) + " of '" + component.GetGameObject().Path() + "'");
}

namespace {
constexpr Component::HookBit ListHooks[] = {Component::UpdateHook, Component::FixedUpdateHook,
                                            Component::DrawGizmosHook};

void InsertInUpdateOrder(std::vector<Component*>& list, Component& component) {
    // Components are appended to their object, and objects made in id order: after every entry of
    // an object made no later than this one.
    const uint64_t id = component.GetGameObject().Id();
    if (list.empty() || list.back()->GetGameObject().Id() <= id) {
        list.push_back(&component);
        return;
    }
    const auto at = std::upper_bound(list.begin(), list.end(), id,
                                     [](uint64_t v, const Component* c) { return v < c->GetGameObject().Id(); });
    list.insert(at, &component);
}
} // namespace

void Scene::Enlist(Component& component) {
    if ((component._hooks & (Component::UpdateHook | Component::FixedUpdateHook | Component::DrawGizmosHook)) == 0) {
        return;
    }
    if (_walkingLists > 0) {
        _arrivals.push_back(&component);
        return;
    }
    // Earlier arrivals first, or two components of one object could swap.
    JoinArrivals();
    for (int k = 0; k < FrameHookCount; ++k) {
        if ((component._hooks & ListHooks[k]) != 0) {
            InsertInUpdateOrder(_hookLists[static_cast<size_t>(k)], component);
        }
    }
}

void Scene::JoinArrivals() {
    if (_walkingLists > 0 || _arrivals.empty()) {
        return;
    }
    auto arrivals = std::move(_arrivals);
    _arrivals.clear();
    for (Component* c : arrivals) {
        if (c->_destroyed) {
            continue;
        }
        for (int k = 0; k < FrameHookCount; ++k) {
            if ((c->_hooks & ListHooks[k]) != 0) {
                InsertInUpdateOrder(_hookLists[static_cast<size_t>(k)], *c);
            }
        }
    }
}

void Scene::NoteMoved(Transform& transform) {
    for (size_t r = 0; r < MovedReaderCount; ++r) {
        const auto bit = static_cast<uint8_t>(1u << r);
        if ((transform._movedNoted & bit) == 0) {
            transform._movedNoted |= bit;
            _moved[r].push_back(&transform);
        }
    }
}

void Scene::TakeMovedTransforms(MovedReader reader, std::vector<Transform*>& into) {
    const auto r = static_cast<size_t>(reader);
    into.clear();
    into.swap(_moved[r]);
    const auto keep = static_cast<uint8_t>(~(1u << r));
    for (Transform* t : into) {
        t->_movedNoted &= keep;
    }
}

void Scene::OnAttached(Component& component) {
    if (_engine == nullptr || _building > 0) {
        return;
    }
    if (component.GetGameObject().ActiveInHierarchy()) {
        {
            // Awake may destroy its own object at once; the component must outlive the rest of Wake.
            Iterating scope(_iterating);
            Wake(component);
        }
        Compact();
    }
}

void Scene::Wake(Component& c) {
    if (c._awake || c._destroyed) {
        return;
    }
    c._awake = true;
    Guard(c, "Awake", [&c] { c.Awake(); });
    if (c._enabled && !c._destroyed && c.GetGameObject().ActiveInHierarchy()) {
        Guard(c, "OnEnable", [&c] { c.OnEnable(); });
        QueueStart(c);
    }
}

void Scene::QueueStart(Component& c) {
    // An OnEnable that destroyed its own object leaves nothing to start.
    if (!c._started && !c._startQueued && !c._destroyed) {
        c._startQueued = true;
        _pendingStarts.push_back(&c);
    }
}

void Scene::EndBuild() {
    if (--_building > 0 || _engine == nullptr) {
        return;
    }
    // Every object built so far exists before the first of them is created.
    ForEachOnActiveObjects([this](GameObject&, Component& c) { Wake(c); });
}

void Scene::Activate(GameObject& object) {
    if (_engine == nullptr || _building > 0) {
        return;
    }
    std::vector<GameObject*> subtree;
    PreOrder(object, subtree);
    {
        Iterating scope(_iterating);
        for (GameObject* g : subtree) {
            if (g->_destroyed || !g->ActiveInHierarchy()) {
                continue;
            }
            const size_t n = g->_components.size();
            for (size_t k = 0; k < n; ++k) {
                Component& c = *g->_components[k];
                if (!c._awake) {
                    Wake(c);
                } else if (c._enabled && !c._destroyed) {
                    Guard(c, "OnEnable", [&c] { c.OnEnable(); });
                    QueueStart(c);
                }
            }
        }
    }
    Compact();
}

void Scene::Deactivate(GameObject& object) {
    if (_engine == nullptr) {
        return;
    }
    std::vector<GameObject*> subtree;
    PreOrder(object, subtree);
    {
        Iterating scope(_iterating);
        for (GameObject* g : subtree) {
            // Only the part of the subtree that was active goes inactive now.
            bool wasActive = true;
            for (const Transform* t = &g->GetTransform(); t != &object.GetTransform(); t = t->Parent()) {
                wasActive = wasActive && t->GetGameObject().ActiveSelf();
            }
            if (!wasActive) {
                continue;
            }
            for (size_t k = 0; k < g->_components.size(); ++k) {
                Component* c = g->_components[k].get();
                if (c->_awake && c->_enabled && !c->_destroyed) {
                    Guard(*c, "OnDisable", [c] { c->OnDisable(); });
                }
                // A deactivated object's sequences end with it.
                _sequences.StopAllOf(c);
            }
        }
    }
    Compact();
}

void Scene::TearDown(Component& c) {
    if (c._destroyed) {
        return;
    }
    if (_engine != nullptr && c._awake) {
        if (c._enabled && c.GetGameObject().ActiveInHierarchy()) {
            Guard(c, "OnDisable", [&c] { c.OnDisable(); });
        }
        Guard(c, "OnDestroy", [&c] { c.OnDestroy(); });
    }
    c._destroyed = true;
    _handles->Remove(c._handle);
    _sequences.StopAllOf(&c);
    _streams.DisposeAllOf(&c);
}

void Scene::RunStarts() {
    // Starting may create objects whose components need starting too; loop until none is left.
    {
        Iterating scope(_iterating);
        for (int guard = 0; guard < 64 && !_pendingStarts.empty(); ++guard) {
            auto batch = std::move(_pendingStarts);
            _pendingStarts.clear();
            for (size_t i = 0; i < batch.size(); ++i) {
                Component* c = batch[i];
                // Cleared before any Start of the batch runs: a Start that enables or activates a
                // component passed over here must be able to queue it again.
                c->_startQueued = false;
                if (c->_destroyed || c->_started || !c->IsActiveAndEnabled()) {
                    // Inactive or disabled again: its start waits for the next activation.
                    continue;
                }
                c->_started = true;
                try {
                    Guard(*c, "Start", [c] { c->Start(); });
                } catch (...) {
                    // Under the rethrow policy the rest of the batch still starts, at the next call.
                    for (size_t k = i + 1; k < batch.size(); ++k) {
                        batch[k]->_startQueued = false;
                        QueueStart(*batch[k]);
                    }
                    throw;
                }
            }
        }
    }
    Compact();
}

template <class F>
void Scene::ForEachOnActiveObjects(F each) {
    {
        Iterating scope(_iterating);
        // Objects and components made on the way wait for the next pass.
        const size_t count = _objects.size();
        for (size_t i = 0; i < count; ++i) {
            GameObject& o = *_objects[i];
            if (o._destroyed || !o.ActiveInHierarchy()) {
                continue;
            }
            const size_t n = o._components.size();
            for (size_t k = 0; k < n; ++k) {
                each(o, *o._components[k]);
            }
        }
    }
    Compact();
}

void Scene::RunEach(FrameHook list, const char* hook, void (Component::*call)()) {
    // What arrived during a walk that a throw cut short (rethrow policy) joins before this one.
    JoinArrivals();
    {
        // Released on every way out, an exception under the rethrow policy included.
        struct Walking {
            Scene& s;
            explicit Walking(Scene& scene) : s(scene) {
                ++s._iterating;
                ++s._walkingLists;
            }
            ~Walking() {
                --s._walkingLists;
                --s._iterating;
            }
            Walking(const Walking&) = delete;
            Walking& operator=(const Walking&) = delete;
        } walking(*this);
        // Entries are only marked while walked: removal waits for Compact, additions for the end.
        const std::vector<Component*>& entries = _hookLists[static_cast<size_t>(list)];
        const size_t count = entries.size();
        for (size_t i = 0; i < count; ++i) {
            Component& c = *entries[i];
            const GameObject& o = *c._gameObject;
            if (c._started && c._enabled && !c._destroyed && !o._destroyed && o._activeInHierarchy) {
                Guard(c, hook, [&c, call] { (c.*call)(); });
            }
        }
    }
    JoinArrivals();
    Compact();
}

void Scene::RunFixedUpdate() { RunEach(FixedUpdateList, "FixedUpdate", &Component::FixedUpdate); }
void Scene::RunUpdate() { RunEach(UpdateList, "Update", &Component::Update); }
void Scene::RunDrawGizmos() { RunEach(DrawGizmosList, "OnDrawGizmos", &Component::OnDrawGizmos); }

void Scene::Destroy(GameObject& object) {
    if (object._destroyed || object._destroyQueued) {
        return;
    }
    object._destroyQueued = true;
    _destroyQueue.push_back(&object);
}

void Scene::FlushDestroyed() {
    auto queue = std::move(_destroyQueue);
    _destroyQueue.clear();
    {
        // A queued child goes with its queued parent: keep it in memory until the whole queue is done.
        Iterating scope(_iterating);
        for (GameObject* o : queue) {
            if (!o->_destroyed) {
                DestroyImmediate(*o);
            }
        }
    }
    // Also frees what sequences and streams destroyed at once during the frame.
    Compact();
}

void Scene::DestroyImmediate(GameObject& object) {
    if (object._destroyed) {
        return;
    }
    {
        Iterating scope(_iterating);
        TearDownSubtree(object, false);
    }
    object.GetTransform().SetParent(nullptr, true);
    std::erase_if(_pendingStarts, [](Component* c) { return c->_destroyed; });
    _needsCompaction = true;
    Compact();
}

void Scene::DestroyImmediate(Component& component) {
    if (component._destroyed) {
        return;
    }
    {
        Iterating scope(_iterating);
        TearDown(component);
    }
    std::erase_if(_pendingStarts, [](Component* c) { return c->_destroyed; });
    _needsCompaction = true;
    Compact();
}

void Scene::TearDownSubtree(GameObject& root, bool markFirst) {
    // An OnDestroy may make children under an object of the subtree; they go with it, or they would
    // be left running (and pointing at freed parents) once the subtree's memory is released.
    for (;;) {
        std::vector<GameObject*> subtree;
        PreOrder(root, subtree);
        std::erase_if(subtree, [](const GameObject* g) { return g->_destroyed; });
        if (subtree.empty()) {
            return;
        }
        for (GameObject* g : subtree) {
            if (markFirst) {
                g->_destroyed = true;
                _handles->Remove(g->_handle);
            }
            for (size_t k = 0; k < g->_components.size(); ++k) {
                TearDown(*g->_components[k]);
            }
        }
        if (!markFirst) {
            for (GameObject* g : subtree) {
                g->_destroyed = true;
                _handles->Remove(g->_handle);
            }
        }
    }
}

size_t Scene::ObjectCount() const {
    return static_cast<size_t>(
        std::count_if(_objects.begin(), _objects.end(), [](const auto& o) { return !o->_destroyed; }));
}

size_t Scene::ComponentCount() const {
    size_t n = 0;
    for (const auto& o : _objects) {
        if (!o->_destroyed) {
            n += static_cast<size_t>(std::count_if(o->_components.begin(), o->_components.end(),
                                                   [](const auto& c) { return !c->_destroyed; }));
        }
    }
    return n;
}

void Scene::Compact() {
    // A sequence step or a stream handler may have destroyed its own object at once and still be
    // running in it; its memory lasts until that code has returned.
    if (_iterating > 0 || !_needsCompaction || _sequences.IsStepping() || _streams.IsTicking()) {
        return;
    }
    _needsCompaction = false;
    std::erase_if(_destroyQueue, [](GameObject* o) { return o->_destroyed; });
    // Every list that points at what is freed below lets go of it first.
    const auto gone = [](const Component* c) { return c->_destroyed; };
    for (auto& list : _hookLists) {
        std::erase_if(list, gone);
    }
    std::erase_if(_arrivals, gone);
    for (auto& moved : _moved) {
        std::erase_if(moved, [](const Transform* t) { return t->GetGameObject()._destroyed; });
    }
    std::erase_if(_objects, [](const std::unique_ptr<GameObject>& o) { return o->_destroyed; });
    // Components destroyed one by one on objects that stay.
    for (const auto& o : _objects) {
        std::erase_if(o->_components, [](const std::unique_ptr<Component>& c) { return c->_destroyed; });
    }
}

GameObject& Scene::Instantiate(const GameObject& original, std::optional<Vector3> position,
                               std::optional<float> rotation, Transform* parent) {
    if (_copier == nullptr) {
        throw InvalidOperationError("Scene '" + _name + "' has no component registry to copy with");
    }
    BeginBuild();
    GameObject* copy = nullptr;
    try {
        copy = &_copier->CopyTree(*this, original, parent);
    } catch (...) {
        --_building;
        throw;
    }
    copy->SetName(original.Name() + "(Clone)");
    if (position) {
        copy->GetTransform().SetPosition(*position);
    }
    if (rotation) {
        copy->GetTransform().SetRotation(*rotation);
    }
    EndBuild();
    return *copy;
}

} // namespace Platform
