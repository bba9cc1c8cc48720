#pragma once

#include "platform/core/Clock.h"
#include "platform/core/DrawnPoses.h"
#include "platform/core/Event.h"
#include "platform/core/Extension.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/SequenceScheduler.h"
#include "platform/core/StreamHub.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

class Engine;
class ObjectCopier;

// Owns the objects of one loaded scene (or of one prefab's template, which never runs: a scene
// without an engine calls no hooks). Objects are kept in creation order, which is also the order in
// which their components are created, started and updated.
class Scene {
public:
    // `engine` null makes an inert scene: a prefab template or a scene built only to be inspected.
    // `copier` (the component registry) is what Instantiate copies with; null: nothing can be copied.
    Scene(std::string name, Engine* engine, const ObjectCopier* copier);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return _name; }
    bool IsLive() const { return _engine != nullptr; }
    Engine& GetEngine() const;
    const Clock& GetClock() const;

    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    // "Root/Child/Grandchild" from the scene's roots; null when absent.
    GameObject* Find(std::string_view path) const;
    std::vector<GameObject*> RootObjects() const;
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return _objects; }
    // Objects not destroyed yet (those queued for the end of the frame included).
    size_t ObjectCount() const;
    // Components of those objects that are not destroyed yet.
    size_t ComponentCount() const;
    template <class T>
    std::vector<T*> FindComponents() const {
        std::vector<T*> out;
        for (const auto& o : _objects) {
            if (!o->IsDestroyed()) {
                for (T* c : o->GetComponents<T>()) {
                    out.push_back(c);
                }
            }
        }
        return out;
    }

    // Removes the object and its children at the end of the frame.
    void Destroy(GameObject& object);
    // Removes the object and its children now (authoring tools, teardown).
    void DestroyImmediate(GameObject& object);
    // Removes one component now (authoring tools): it hears OnDisable and OnDestroy as if its object
    // went, and its references read as gone at once.
    void DestroyImmediate(Component& component);

    // Copies `original` (of this or another scene, a prefab template included) and its children into
    // this scene. References inside the copied tree point into the copy; others stay as they are.
    GameObject& Instantiate(const GameObject& original, std::optional<Vector3> position = {},
                            std::optional<float> rotation = {}, Transform* parent = nullptr);
    // Copies the component's object and returns the copy's matching component.
    template <class T>
    T& Instantiate(const T& original, std::optional<Vector3> position = {}, std::optional<float> rotation = {},
                   Transform* parent = nullptr) {
        const GameObject& source = original.GetGameObject();
        GameObject& copy = Instantiate(source, position, rotation, parent);
        const auto& from = source.Components();
        for (size_t i = 0; i < from.size(); ++i) {
            if (from[i].get() == &original) {
                return dynamic_cast<T&>(*copy.Components()[i]);
            }
        }
        throw std::logic_error("component not found on its own object");
    }

    // While building, new objects are not created (Awake); EndBuild creates them all, in order.
    void BeginBuild() { ++_building; }
    void EndBuild();

    // Frame loop stages (called by the engine).
    void RunStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunDrawGizmos();
    void FlushDestroyed();
    SequenceScheduler& Sequences() { return _sequences; }
    StreamHub& Streams() { return _streams; }
    // Where what the fixed steps move is drawn between them.
    DrawnPoses& Poses() { return _poses; }

    // A subsystem's per-scene state, made on first use and kept until the objects are gone.
    template <class T>
    T& Extension() {
        return _extensions.Get<T>(*this);
    }
    template <class T>
    T* FindExtension() const {
        return _extensions.template Find<T>();
    }

    // Where references into this scene are checked (see Ref).
    const std::shared_ptr<Detail::HandleTable>& Handles() const { return _handles; }

    // Raised after an object's layer changed (physics follows it).
    EventView<GameObject&> LayerChanged() { return _layerChanged; }

    // While one lives, objects destroyed at once are torn down but their memory is kept until it
    // ends: for loops that call into components which may destroy their own object.
    class RemovalHold {
    public:
        explicit RemovalHold(Scene& scene) : _scene(scene) { ++_scene._iterating; }
        ~RemovalHold() {
            --_scene._iterating;
            _scene.Compact();
        }
        RemovalHold(const RemovalHold&) = delete;
        RemovalHold& operator=(const RemovalHold&) = delete;

    private:
        Scene& _scene;
    };

    // Runs a component hook under the engine's error policy: a throw is reported (and, under the
    // rethrow policy, passed on), and the caller goes on with the next one. A template, so that a
    // call costs no allocation and no indirection.
    template <class F>
    void Guard(const Component& component, const char* hook, F&& call) {
        if (_engine == nullptr) {
            call();
            return;
        }
        try {
            call();
        } catch (...) {
            ReportHookError(component, hook);
        }
    }

    // What looks at the transforms that moved: each reader hears of every move, once until it takes them.
    enum class MovedReader : uint8_t { Physics, Visibility };
    static constexpr size_t MovedReaderCount = 2;
    // Transforms moved since `reader` last took them (each once; a parent and its child may both be
    // there), into `into`, which is emptied first; the reader's list starts again empty. Swapped, so
    // that a reader keeping `into` allocates nothing from step to step.
    void TakeMovedTransforms(MovedReader reader, std::vector<Transform*>& into);

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class DrawnPoses;
    // The hooks the frame calls scene-wide, each from a list of the components whose type overrides it.
    enum FrameHook { UpdateList, FixedUpdateList, DrawGizmosList, FrameHookCount };
    void ReportHookError(const Component& component, const char* hook);
    void QueueStart(Component& component);
    // Puts a component just attached on the lists of the hooks its type overrides.
    void Enlist(Component& component);
    void JoinArrivals();
    void RunEach(FrameHook list, const char* hook, void (Component::*call)());
    void NoteMoved(Transform& transform);
    template <class F>
    void ForEachOnActiveObjects(F each);
    void OnAttached(Component& component);
    void Activate(GameObject& object);   // subtree became active
    void Deactivate(GameObject& object); // subtree became inactive
    void Wake(Component& component);
    void TearDown(Component& component);
    // Tears down `root` and everything below it, again for whatever their teardown hung under them,
    // until nothing of the subtree is left. `markFirst`: each object reads as destroyed before its
    // components hear of it (a scene's end) rather than after the whole subtree (a destroy).
    void TearDownSubtree(GameObject& root, bool markFirst);
    void Compact();

    std::string _name;
    Engine* _engine;
    const ObjectCopier* _copier;
    Clock _inertClock;
    std::shared_ptr<Detail::HandleTable> _handles = std::make_shared<Detail::HandleTable>();
    SequenceScheduler _sequences;
    StreamHub _streams;
    // Before the objects: a transform that goes leaves it.
    DrawnPoses _poses{*this};
    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<Component*> _pendingStarts;
    // In the order of the update: objects by creation, then each object's components in order. While
    // a list is walked, new components wait in `_arrivals` (none of them could start in this walk).
    std::array<std::vector<Component*>, FrameHookCount> _hookLists;
    std::vector<Component*> _arrivals;
    int _walkingLists = 0;
    std::array<std::vector<Transform*>, MovedReaderCount> _moved;
    std::vector<GameObject*> _destroyQueue;
    Event<GameObject&> _layerChanged;
    Extensions<Scene> _extensions;
    uint64_t _nextId = 1;
    int _building = 0;
    int _iterating = 0;
    bool _needsCompaction = false;
};

} // namespace Platform
