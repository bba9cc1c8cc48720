#pragma once

#include "platform/core/Extension.h"
#include "platform/input/InputSource.h"
#include "platform/input/InputState.h"

#include <memory>
#include <utility>
#include <vector>

namespace Platform {

class Engine;

// The engine's pointer and touches (`engine.Extension<Input>()`), read from its source once per frame
// at the Input stage (by the runtime's InputStage, first) so every component sees the same state all
// frame. Without a source nothing is ever pressed.
class Input final : public Extension {
public:
    explicit Input(Engine& engine);
    ~Input() override;

    // Went down during this frame.
    bool GetMouseButtonDown(int button) const;
    // Held during this frame: still held, or went down in it (a quick tap is down and up in one frame).
    bool GetMouseButton(int button) const;
    // Came up during this frame.
    bool GetMouseButtonUp(int button) const;
    // A desktop key: went down during this frame, is held, came up during it.
    bool GetKeyDown(Key key) const;
    bool GetKey(Key key) const;
    bool GetKeyUp(Key key) const;
    // Screen pixels, y up from the bottom.
    Vector2 MousePosition() const { return _state.mousePosition; }
    const std::vector<Touch>& Touches() const { return _state.touches; }
    const InputState& State() const { return _state; }

    // Replaces the source (null: none); what is held stays held until a source says otherwise.
    void SetSource(std::unique_ptr<InputSource> source) { _source = std::move(source); }
    template <class T, class... Args> T& MakeSource(Args&&... args) {
        auto source = std::make_unique<T>(std::forward<Args>(args)...);
        T& made = *source;
        SetSource(std::move(source));
        return made;
    }
    InputSource* Source() const { return _source.get(); }
    // Hands the source over (null when there is none) and leaves none; what is held stays held.
    std::unique_ptr<InputSource> TakeSource() { return std::move(_source); }

    // The Input stage: this frame's state from the source.
    void Read();

private:
    Engine& _engine;
    InputState _state;
    std::unique_ptr<InputSource> _source;
};

} // namespace Platform
