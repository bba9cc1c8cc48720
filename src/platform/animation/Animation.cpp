#include "platform/animation/Animation.h"

#include "platform/animation/AnimationSystem.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <typeindex>

namespace Platform {

void Animation::Declare(ComponentDeclaration<Animation>& d) {
    d.Field("_clip", &Animation::_clip).Optional();
    d.Field("_clips", &Animation::_clips);
    d.Field("_playAutomatically", &Animation::_playAutomatically);
}

void Animation::Awake() { GetScene().Extension<AnimationSystem>().Add(*this); }

void Animation::OnEnable() {
    // Played already by a component that woke before this one: that play stands.
    if (!IsPlaying()) {
        _autoPlayPending = true;
    }
}

void Animation::OnDisable() { Stop(); }

void Animation::OnDestroy() {
    Stop();
    if (auto* system = GetScene().FindExtension<AnimationSystem>()) {
        system->Remove(*this);
    }
}

void Animation::MakeClips() {
    if (_clipsMade) {
        return;
    }
    _clipsMade = true;
    if (_clip != nullptr) {
        _defaultCopy = std::make_unique<AnimationClip>(*_clip);
    }
    for (const AnimationClip* c : _clips) {
        CopyToList(c);
    }
}

void Animation::CopyToList(const AnimationClip* clip) {
    // The default clip named again in the list is the same clip, renamed events and all.
    if (clip == nullptr || clip == _clip) {
        return;
    }
    for (const auto& [asset, copy] : _listCopies) {
        if (asset == clip) {
            return;
        }
    }
    _listCopies.emplace_back(clip, std::make_unique<AnimationClip>(*clip));
}

AnimationClip* Animation::Clip() {
    MakeClips();
    return _defaultCopy.get();
}

void Animation::SetClip(const AnimationClip* clip) {
    if (clip == _clip) {
        return;
    }
    if (_playing != nullptr && _playing == _defaultCopy.get()) {
        Stop();
    }
    _clip = clip;
    if (_clipsMade) {
        _defaultCopy = clip != nullptr ? std::make_unique<AnimationClip>(*clip) : nullptr;
    }
}

void Animation::AddClip(const AnimationClip* clip) {
    _clips.push_back(clip);
    if (_clipsMade) {
        CopyToList(clip);
    }
}

bool Animation::Play() {
    MakeClips();
    if (_defaultCopy == nullptr) {
        _autoPlayPending = false;
        GetLog().Warning("Animation on '" + GetGameObject().Path() + "' has no default clip to play");
        return false;
    }
    return Begin(_defaultCopy.get());
}

bool Animation::Play(const std::string& clipName) {
    MakeClips();
    AnimationClip* found = _defaultCopy != nullptr && _defaultCopy->name == clipName ? _defaultCopy.get() : nullptr;
    for (size_t i = 0; found == nullptr && i < _listCopies.size(); ++i) {
        if (_listCopies[i].second->name == clipName) {
            found = _listCopies[i].second.get();
        }
    }
    if (found == nullptr) {
        _autoPlayPending = false;
        GetLog().Warning("Animation on '" + GetGameObject().Path() + "' has no clip named '" + clipName + "'");
        return false;
    }
    return Begin(found);
}

bool Animation::Begin(AnimationClip* clip) {
    if (IsDestroyed()) {
        return false;
    }
    _autoPlayPending = false;
    if (!IsActiveAndEnabled() || !GetScene().IsLive()) {
        GetLog().Warning("Cannot play a disabled animation on '" + GetGameObject().Path() + "'");
        return false;
    }
    const uint64_t play = ++_play;
    _playing = clip;
    _startedAt = GetScene().GetClock().time;
    _sampledAt = 0;
    Apply(*clip, 0);
    // A handler of an event at 0 may destroy this object at once.
    Scene::RemovalHold hold(GetScene());
    for (size_t i = 0; i < clip->events.size() && clip->events[i].time <= WaitTolerance; ++i) {
        if (!FireEvent(*clip, i, play)) {
            break;
        }
    }
    return IsPlaying();
}

void Animation::Stop() {
    _autoPlayPending = false;
    if (_playing != nullptr) {
        _playing = nullptr;
        ++_play;
    }
}

void Animation::Sample() {
    if (_autoPlayPending && IsStarted()) {
        _autoPlayPending = false;
        // No default clip: nothing to start, and nothing wrong with that.
        if (_playAutomatically && Clip() != nullptr) {
            // Play samples this frame's time, 0.
            Play();
            return;
        }
    }
    if (_playing == nullptr) {
        return;
    }
    AnimationClip& clip = *_playing;
    const uint64_t play = _play;
    const double length = clip.length;
    const bool loops = clip.loop && length > 0;
    const double now = GetScene().GetClock().time - _startedAt;
    // The same tolerance as timed waits: float frame deltas summed miss a key's time by a few ulps.
    const bool ends = !loops && now + WaitTolerance >= length;
    const double from = _sampledAt;
    const double to = ends ? std::max(length, from) : std::max(now, from);
    _sampledAt = to;
    Apply(clip, static_cast<float>(loops ? std::fmod(to, length) : to));
    if (FireEvents(clip, from, to, play) && ends) {
        _playing = nullptr;
        ++_play;
    }
}

bool Animation::FireEvents(const AnimationClip& clip, double from, double to, uint64_t play) {
    const double low = from + WaitTolerance;
    const double high = to + WaitTolerance;
    if (clip.events.empty() || !(high > low)) {
        return true;
    }
    // By index, the size read each time: a handler may change the clip's events.
    if (!(clip.loop && clip.length > 0)) {
        for (size_t i = 0; i < clip.events.size(); ++i) {
            const double t = clip.events[i].time;
            if (t > low && t <= high && !FireEvent(clip, i, play)) {
                return false;
            }
        }
        return true;
    }
    const double length = clip.length;
    // Pass k holds the events at k * length + time.
    const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(std::floor(low / length)));
    const int64_t last = static_cast<int64_t>(std::floor(high / length));
    int passes = 0;
    for (int64_t k = first; k <= last; ++k) {
        bool counted = false;
        for (size_t i = 0; i < clip.events.size(); ++i) {
            const double t = static_cast<double>(k) * length + clip.events[i].time;
            if (t <= low || t > high) {
                continue;
            }
            if (!counted) {
                counted = true;
                if (++passes > MaxPassesPerSample) {
                    return true;
                }
            }
            if (!FireEvent(clip, i, play)) {
                return false;
            }
        }
    }
    return true;
}

bool Animation::FireEvent(const AnimationClip& clip, size_t index, uint64_t play) {
    // A copy: a handler may rename it.
    const std::string function = clip.events[index].functionName;
    GameObject& object = GetGameObject();
    const ComponentRegistry& registry = GetEngine().Registry();
    bool declared = false;
    // By index: a handler may add components.
    for (size_t c = 0; c < object.Components().size(); ++c) {
        Component& target = *object.Components()[c];
        const ComponentTypeInfo* info = registry.Find(std::type_index(typeid(target)));
        const MethodInfo* method = info != nullptr ? info->Method(function) : nullptr;
        if (method == nullptr || !method->Takes<>()) {
            continue;
        }
        declared = true;
        if (!target.IsAwake() || !target.Enabled() || target.IsDestroyed()) {
            continue;
        }
        GetScene().Guard(target, "an animation event", [method, &target] { method->Invoke(target); });
        if (_play != play || IsDestroyed()) {
            return false;
        }
    }
    if (!declared) {
        WarnOnce("event\n" + clip.name + "\n" + function,
                 "Animation event '" + function + "' of clip '" + clip.name + "' on '" + object.Path() +
                     "': no component there declares an operation '" + function + "' without arguments");
    }
    return true;
}

void Animation::Apply(const AnimationClip& clip, float time) {
    for (const AnimationCurve& curve : clip.curves) {
        Transform* target = curve.path.empty() ? &GetTransform() : GetTransform().Find(curve.path);
        if (target == nullptr) {
            WarnOnce("path\n" + clip.name + "\n" + curve.path,
                     "Animation clip '" + clip.name + "' on '" + GetGameObject().Path() + "': no child '" + curve.path +
                         "'; its curves are skipped");
            continue;
        }
        const float value = curve.Evaluate(time);
        Vector3 scale = target->LocalScale();
        Vector3 position = target->LocalPosition();
        switch (curve.property) {
        case AnimatedProperty::Alpha: {
            GameObject& o = target->GetGameObject();
            bool any = false;
            for (Text* text : o.GetComponents<Text>()) {
                text->SetAlpha(value);
                any = true;
            }
            for (Image* image : o.GetComponents<Image>()) {
                Color color = image->Color();
                color.a = value;
                image->SetColor(color);
                any = true;
            }
            for (SpriteRenderer* sprite : o.GetComponents<SpriteRenderer>()) {
                Color color = sprite->GetColor();
                color.a = value;
                sprite->SetColor(color);
                any = true;
            }
            if (!any) {
                WarnOnce("alpha\n" + clip.name + "\n" + curve.path,
                         "Animation clip '" + clip.name + "' on '" + GetGameObject().Path() + "': '" + o.Path() +
                             "' has no Text, Image or SpriteRenderer to take its alpha");
            }
            break;
        }
        case AnimatedProperty::ScaleX: scale.x = value; target->SetLocalScale(scale); break;
        case AnimatedProperty::ScaleY: scale.y = value; target->SetLocalScale(scale); break;
        case AnimatedProperty::ScaleZ: scale.z = value; target->SetLocalScale(scale); break;
        case AnimatedProperty::PositionX: position.x = value; target->SetLocalPosition(position); break;
        case AnimatedProperty::PositionY: position.y = value; target->SetLocalPosition(position); break;
        case AnimatedProperty::PositionZ: position.z = value; target->SetLocalPosition(position); break;
        }
    }
}

void Animation::WarnOnce(const std::string& key, const std::string& text) {
    if (_warned.insert(key).second) {
        GetLog().Warning(text);
    }
}

} // namespace Platform
