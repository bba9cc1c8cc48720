#include "platform/animation/AnimationSystem.h"

#include "platform/animation/Animation.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

#include <algorithm>

namespace Platform {

AnimationSystem::AnimationSystem(Scene& scene) : _scene(scene) {
    if (scene.IsLive()) {
        _hook = scene.GetEngine().Hook(FrameStage::Sequences).Subscribe([this] { Tick(); });
    }
}

AnimationSystem::~AnimationSystem() = default;

void AnimationSystem::Add(Animation& animation) {
    if (std::find(_animations.begin(), _animations.end(), &animation) == _animations.end()) {
        _animations.push_back(&animation);
    }
}

void AnimationSystem::Remove(Animation& animation) {
    const auto it = std::find(_animations.begin(), _animations.end(), &animation);
    if (it == _animations.end()) {
        return;
    }
    if (_walking > 0) {
        *it = nullptr;
    } else {
        _animations.erase(it);
    }
}

void AnimationSystem::Tick() {
    if (!_scene.IsLive() || _scene.GetEngine().ActiveScene() != &_scene) {
        return;
    }
    // A handler may destroy its own object at once: its memory stays until the walk is over.
    Scene::RemovalHold hold(_scene);
    struct Walk {
        AnimationSystem& s;
        explicit Walk(AnimationSystem& system) : s(system) { ++s._walking; }
        ~Walk() {
            if (--s._walking == 0) {
                std::erase(s._animations, nullptr);
            }
        }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;
    } walk(*this);
    // By index, and only what was there at the start: a handler may add animations.
    const size_t count = _animations.size();
    for (size_t i = 0; i < count; ++i) {
        Animation* a = _animations[i];
        if (a != nullptr && a->IsActiveAndEnabled()) {
            _scene.Guard(*a, "Animation", [a] { a->Sample(); });
        }
    }
}

} // namespace Platform
