#pragma once

#include "platform/animation/AnimationClip.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <cstdint>

namespace Platform {
class Animation;
class SpriteRenderer;
} // namespace Platform

namespace Quillmere::MainMenu {

// The perfume cloud over the monster. Hidden from its start until Show, which colours it and plays
// the default clip of `_animation`; the clip's first event is the moment the cloud counts as hidden
// (CloudHides). The finale waits for that moment, so it must come: the scene check refuses a cloud
// whose Animation is not on the cloud's own object (events reach only that object's components) or
// whose clip has no event, and a clip that gets here without one has its end taken as that moment;
// with nothing to play at all, Show raises CloudHides at once. The clip plays only through Show.
class PerfumeCloudFX final : public Platform::Component {
public:
    static constexpr const char* HiddenFunction = "AnimationEventCallback";

    void Show(Platform::Color color);
    Platform::EventView<> CloudHides() { return _cloudHides; }
    // The event that marks the hiding moment, as taken from the clip at start.
    const Platform::AnimationEvent& Hidden() const { return _hidden; }

    static void Declare(Platform::ComponentDeclaration<PerfumeCloudFX>& d);

protected:
    void Start() override;

private:
    void AnimationEventCallback();

    Platform::AnimationEvent _hidden;
    Platform::Ref<Platform::Animation> _animation;
    Platform::Ref<Platform::SpriteRenderer> _cloudsSprite;
    Platform::Event<> _cloudHides;
    uint64_t _hides = 0; // CloudHides raised so far
};

} // namespace Quillmere::MainMenu
