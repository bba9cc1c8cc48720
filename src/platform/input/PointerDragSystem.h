#pragma once

#include "platform/core/Extension.h"
#include "platform/core/Math.h"
#include "platform/input/IDragHandler.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace Platform {

class Component;
class GameObject;
class Scene;

// Drags of world objects by the primary pointer (button 0, which the first finger drives too) for
// one scene. The runtime's InputStage makes it for the active scene and ticks it after the pointer
// was read and the UI took its taps, before any component's Update: a game component only derives
// from IDragHandler. Only while its scene is the active one and has a main camera; without either, a
// press is dropped and its handlers hear nothing more.
//
// The press: unless the pointer is over UI that catches taps (the stage's test), its world point (through the main
// camera) is tested against the colliders. Triggers are left out, so a drop zone never takes the
// press from what lies on it; a solid collider without a handler does take it, and nothing drags.
// Of the colliders hit, the one whose object is nearest the camera wins (the least distance in
// front of it as Camera counts it, so the lowest z); among equals, the object made last. The target is the
// first object from that collider's upwards with an awake, active and enabled IDragHandler component; those
// handlers, in component order, are the ones told.
//
// The drag begins once the held pointer is more than DragThreshold pixels from the press point:
// OnBeginDrag, then OnDrag with the same data. After that, OnDrag in every frame the pointer moved.
// On release, a last move is sent as OnDrag, then OnEndDrag (with no delta). A release before the
// drag began sends nothing.
//
// The target is kept by object id and looked up again before every notification, so a destroyed
// object is never touched. Once the target is destroyed or inactive, or every handler of it is disabled, the
// press is dropped; a handler disabled or destroyed alone hears nothing more of this press, OnEndDrag
// included. Handlers run under the engine's error policy and may destroy objects (their own
// included) or call Cancel.
class PointerDragSystem final : public Extension {
public:
    // Screen pixels, the same on every screen: about a third of a fingertip on a phone, so a tap
    // that wobbles stays a tap.
    static constexpr float DragThreshold = 10;

    explicit PointerDragSystem(Scene& scene);
    ~PointerDragSystem() override;
    PointerDragSystem(const PointerDragSystem&) = delete;
    PointerDragSystem& operator=(const PointerDragSystem&) = delete;

    // The object holding the current press, dragged or not yet; null when none.
    GameObject* PressTarget() const;
    bool Dragging() const { return _press.has_value() && _press->dragging; }
    // Drops the current press: its handlers hear nothing more, OnEndDrag included.
    void Cancel() { _press.reset(); }

    // Whether a screen point is on UI that catches taps, which no world object may take.
    using UiHitTest = std::function<bool(Vector2 screenPoint)>;

    // The Input stage; the runtime's InputStage calls it once the UI has had the frame.
    void Tick(const UiHitTest& overUi);

private:
    struct Receiver {
        Component* component = nullptr; // lives as long as its object, which is checked first
        IDragHandler* handler = nullptr;
        bool dropped = false; // disabled or destroyed once: never told again
    };
    struct Press {
        uint64_t objectId = 0;
        std::vector<Receiver> receivers;
        Vector2 pressPosition;
        Vector2 lastPosition; // of the last notification, or of the press
        bool dragging = false;
    };
    enum class Call { Begin, Drag, End };

    void Begin(Vector2 pointer, const UiHitTest& overUi);
    void Move(Vector2 pointer);
    void End(Vector2 pointer);
    // The world object that would take a press at `pointer`; null when none.
    GameObject* PressableAt(Vector2 pointer, const UiHitTest& overUi);
    // The target while the current press still takes notifications; drops the press otherwise.
    GameObject* LiveTarget();
    // The next notification's data; consumes the movement since the last one.
    std::optional<PointerEventData> Next(Vector2 pointer);
    // False when the press was dropped on the way.
    bool Send(Call call, const PointerEventData& data);

    Scene& _scene;
    std::optional<Press> _press;
};

} // namespace Platform
