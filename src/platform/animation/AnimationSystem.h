#pragma once

#include "platform/core/Event.h"
#include "platform/core/Extension.h"

#include <vector>

namespace Platform {

class Animation;
class Scene;

// The animations of one scene. Made on first use by an animation of a running scene; hooks the
// engine's Sequences stage, where, while its scene is the active one, it samples each active and
// enabled animation once, first created first.
class AnimationSystem final : public Extension {
public:
    explicit AnimationSystem(Scene& scene);
    ~AnimationSystem() override;
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    // The Sequences stage; the engine's hook calls it.
    void Tick();

private:
    friend class Animation;
    void Add(Animation& animation);
    // During a tick the place is only emptied: an event handler may destroy animations.
    void Remove(Animation& animation);

    Scene& _scene;
    Subscription _hook;
    std::vector<Animation*> _animations;
    int _walking = 0;
};

} // namespace Platform
