#pragma once

#include "platform/core/Event.h"
#include "platform/core/Extension.h"
#include "platform/core/Math.h"
#include "platform/core/Roster.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Platform {

class Camera;
class Renderer;
class Scene;
class Transform;

// Whether the renderers of one scene are seen. Made by the first renderer that wakes in a running
// scene; it makes the scene's camera system and, each time that has moved the cameras (the camera
// stage, while its scene is the active one), runs in this order:
//   1. renderers prepare their frame (trails take their sample)
//   2. each renderer against every enabled camera's view, in the order they registered;
//      OnBecameVisible / OnBecameInvisible on a change
// Step 1 runs on the drawn poses (the camera stage's, see DrawnPoses), step 2 on the simulation's:
// the cameras stand where the picture puts them, the renderers where the simulation has them.
// Step 2 looks only at what can have changed since the last check: those that moved (their transform
// or a parent), said their bounds changed, or were switched on or off; and, when a camera's view
// changed, every renderer that is on and lies near enough to an edge of a view for the edges' travel
// since its last check to have crossed it (every one that is on when a camera came or went). The
// rest would find what they found last time. A handler that moves, switches or changes a renderer checked after it in the same
// pass is seen in that pass, as a check of every renderer would see it.
class RendererVisibility final : public Extension {
public:
    explicit RendererVisibility(Scene& scene);
    ~RendererVisibility() override;
    RendererVisibility(const RendererVisibility&) = delete;
    RendererVisibility& operator=(const RendererVisibility&) = delete;

    // After the cameras moved; the camera system's event calls it.
    void Tick();

    // Renderers looked at by the last Tick: what did not change is not.
    int LastChecked() const { return _lastChecked; }

private:
    friend class Renderer;
    void Add(Renderer& r);
    void Remove(Renderer& r);
    // To be looked at in the next check (or in this one, while it has not passed it yet).
    void Queue(Renderer& r);

    // Marks what lies below the transforms moved since the last look.
    void TakeMoves();
    // One renderer's check; true when its object was told (the handlers may have changed anything).
    bool Check(Renderer& r);
    // The views of the enabled cameras now, into _views; true when they differ from the last check's.
    bool ReadViews();
    // In some view of _views.
    bool InView(const Bounds2D& bounds) const;
    // How far any edge of _views may move before `bounds` is in some view or out of all of them
    // otherwise than now; 0 when it touches an edge.
    double Slack(const Bounds2D& bounds) const;
    // The renderer was judged against _views: it need not be looked at while they travel less than
    // its slack.
    void Judged(Renderer& r) const;
    // Registration order.
    static bool Registered(const Renderer* a, const Renderer* b);
    // Into _due, in registration order: the renderers on whose _sameUntil the views' travel has reached.
    void TakeDue();

    Scene& _scene;
    Subscription _camerasMoved;
    // Those that take a sample before the check (trails), in registration order.
    Roster<Renderer> _preparers;
    uint64_t _nextSerial = 1;
    // Every registered renderer by the transform it draws at: where a move finds them.
    std::unordered_map<const Transform*, std::vector<Renderer*>> _byTransform;
    // Renderers that were on at their last check, by registration order: those due in _dueHeap are
    // looked at when the views change, all of them when a view came or went.
    std::vector<Renderer*> _on;
    // When each renderer on is due to be looked at again as the views travel: a heap, least first, of
    // the _sameUntil each judgement gave, by the renderer's serial. An entry is stale once the
    // renderer was judged again, went off or went away; stale ones are dropped as they come up.
    struct DueAt {
        double until = 0;
        uint64_t serial = 0;
    };
    mutable std::vector<DueAt> _dueHeap;
    std::vector<Renderer*> _due;
    // Renderers to look at in the next check, in any order (each once: Renderer::_checkQueued).
    std::vector<Renderer*> _queued;
    // The pass of a check in registration order, and how far it got.
    std::vector<Renderer*> _pass;
    size_t _passAt = 0;
    bool _passing = false;
    // The serial of the renderer being checked, and the first one made after the pass began.
    uint64_t _passCursor = 0;
    uint64_t _passLimit = 0;
    std::vector<Camera*> _cameras;
    std::vector<Bounds2D> _views;
    std::vector<Bounds2D> _lastViews;
    bool _viewsKnown = false;
    // The views' travel so far: the sum over their changes of the farthest any edge moved. A renderer
    // is looked at again when the views change only once this reaches its _sameUntil; a change in the
    // number of views looks at every one.
    double _travel = 0;
    bool _viewsRecounted = true;
    std::vector<Transform*> _moved;
    std::vector<const Transform*> _walk;
    int _lastChecked = 0;
};

} // namespace Platform
