#pragma once

#include "platform/core/Math.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform {

class Scene;
class Transform;

// Where the transforms of one scene are drawn between physics steps (scene.Poses()). A transform
// written during a fixed step (a component's FixedUpdate, a body the world moved, a trigger handler)
// is drawn between its pose before that step and its pose after it, by the fraction of a step the
// frame clock has reached (Clock::stepFraction); everything below it follows. A transform written
// outside the steps (a teleport, a fall played by a sequence, a reset, a new parent), one that did
// not move in the last step, and one made during the step are drawn where they are.
//
// The drawn poses are in the transforms only while a Shown lives (the camera stage, the render
// stage): their local values are swapped in and put back bit for bit, without counting as moves, so
// the physics world and the moved lists never see them; their versions read otherwise meanwhile, so
// that caches keyed on versions (bounds, world points) never mix the two. A write to a shown
// transform puts its simulation pose back first and is a teleport. The simulation never sees a drawn
// pose: a Hidden inside a Shown (the renderers' visibility, whose handlers are game code) has the
// simulation's poses back for its scope.
class DrawnPoses {
public:
    // A transform's values relative to its parent.
    struct Pose {
        Vector3 position;
        float rotation = 0; // degrees
        Vector3 scale{1, 1, 1};
    };

    // The rigid motion from `from` to `to` at `fraction` (0 gives `from`, 1 `to`): a turn about the one
    // point both poses agree on, so that a body turning about a pivot keeps the pivot still and
    // sweeps the arc, not the chord; a plain slide when the angle does not change. The short way
    // round; scale in a straight line.
    static Pose Interpolate(const Pose& from, const Pose& to, float fraction);

    // Made before the scene's objects and gone after them: every transform leaves it as it goes.
    explicit DrawnPoses(Scene& scene) : _scene(scene) {}
    ~DrawnPoses() = default;
    DrawnPoses(const DrawnPoses&) = delete;
    DrawnPoses& operator=(const DrawnPoses&) = delete;

    // While one lives (nested ones share), the transforms hold their drawn poses.
    class Shown {
    public:
        explicit Shown(DrawnPoses& poses);
        ~Shown();
        Shown(const Shown&) = delete;
        Shown& operator=(const Shown&) = delete;

    private:
        DrawnPoses& _poses;
    };
    // While one lives inside a Shown, the simulation's poses are back; the drawn ones return after it.
    class Hidden {
    public:
        explicit Hidden(DrawnPoses& poses);
        ~Hidden();
        Hidden(const Hidden&) = delete;
        Hidden& operator=(const Hidden&) = delete;

    private:
        DrawnPoses& _poses;
    };

    bool AreShown() const { return _in; }
    // Transforms drawn somewhere else than where they are (between the last two steps).
    size_t Count() const { return _records.size(); }

    // The fixed step of the engine's frame loop: between the two, writes are step moves.
    void BeginStep();
    void EndStep();

private:
    friend class Transform;
    friend class GameObject;

    struct Record {
        Transform* transform = nullptr;
        Pose from;
        Pose to;
        uint64_t step = 0; // the step that last moved it
        // The pose drawn at `shownAt` of the step between from and to (the frame puts the poses in
        // more than once); a negative fraction: none yet.
        Pose shown;
        float shownAt = -1;
    };

    // Before any write of `t`: notes where a step's move starts, drops a teleported one.
    void WillMove(Transform& t);
    // `t` is reparented or goes: drawn where it is from now on.
    void Drop(Transform& t);
    void Remove(size_t index);
    void Update();
    void PutIn();
    void PutBack();
    static Pose PoseOf(const Transform& t);
    static void Set(Transform& t, const Pose& p);

    Scene& _scene;
    std::vector<Record> _records;
    bool _stepping = false;
    uint64_t _step = 0;
    // Objects with an id from this one on were made during the step going on.
    uint64_t _firstNewId = 0;
    int _shownDepth = 0;
    int _hiddenDepth = 0;
    bool _in = false;
    // Added to the versions of the shown transforms: a new one for every showing.
    uint64_t _mark = 0;
    uint64_t _showings = 0;
};

} // namespace Platform
