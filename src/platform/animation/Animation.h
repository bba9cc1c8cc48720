#pragma once

#include "platform/animation/AnimationClip.h"
#include "platform/core/Component.h"
#include "platform/scene/ComponentDeclarationFwd.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Platform {

class AnimationSystem;

// Plays clips on its object and the object's children, on the game clock (the time scale slows and
// holds it). The scene's AnimationSystem samples every playing animation once per frame, in the
// Sequences stage: after the components' Update and the timed sequences, before the cameras and the
// drawing, so what a sequence set this frame is overwritten by a playing clip.
//
// Play samples the clip's time 0 at once and fires the events at time 0, so a caption shows the first
// value in the frame it was played. Each later sample fires, in time order, the events whose time was
// passed since the one before: an event at t fires once per pass when t lies in (previous time,
// current time]. A looping clip wraps and fires on every pass, at most MaxPassesPerSample passes of
// events in one frame (the rest are dropped: a frame that long has lost the rhythm anyway). A clip that
// does not loop applies its end values when its time reaches its length, fires what is left, and stops.
// An event calls the operation named by its function, declared with d.Method and taking nothing, on
// every enabled component of this object (not its children) that declares it; when none declares it,
// one warning per clip and function. A handler may stop, replay, disable, deactivate or destroy at once:
// the rest of that sample is dropped. A curve's child path is looked up at every sample; a missing child
// is skipped, with one warning per clip and path.
//
// Playing automatically: each time the component becomes active and enabled, its default clip starts
// at the first sample after the component's Start, so a component of this object that turns
// SetPlayAutomatically(false) in its own Start (or earlier) keeps it from starting. An explicit Play or
// Stop before that sample takes over from it.
//
// Disabling the component, deactivating or destroying its object stops it where it is (no pause).
//
// Clips are this component's own copies of the assets, made on first use: renaming an event's
// function through Clip() leaves the asset and every other animation alone. A copy of the object
// starts from the assets again.
class Animation : public Component {
public:
    static void Declare(ComponentDeclaration<Animation>& d);

    static constexpr int MaxPassesPerSample = 16;

    // The default clip from its start (restarting it when it plays already); true when it plays. Without
    // a default clip, or on a disabled component or an inactive object, nothing plays (a warning says why).
    bool Play();
    // A clip of this component by name, the stem of its file ("blink" for animations/blink.json): the
    // default clip first, then the list in order.
    bool Play(const std::string& clipName);
    // Holds the values of the last sample; no more events.
    void Stop();
    bool IsPlaying() const { return _playing != nullptr; }
    // This component's copy of the default clip, or null. Its events may be renamed or moved while it
    // plays; the next sample reads them as they are then.
    AnimationClip* Clip();
    // A new default clip; stops the old one when it plays.
    void SetClip(const AnimationClip* clip);
    // One more clip for Play(name).
    void AddClip(const AnimationClip* clip);
    // The clip playing now, or null.
    const AnimationClip* Playing() const { return _playing; }

    bool PlayAutomatically() const { return _playAutomatically; }
    void SetPlayAutomatically(bool value) { _playAutomatically = value; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AnimationSystem;

    // The system's sample of this frame.
    void Sample();
    bool Begin(AnimationClip* clip);
    void MakeClips();
    void CopyToList(const AnimationClip* clip);
    void Apply(const AnimationClip& clip, float time);
    // Fires the events of `clip` in (from, to] of the time since Play (unwrapped); false when a handler
    // ended this play.
    bool FireEvents(const AnimationClip& clip, double from, double to, uint64_t play);
    bool FireEvent(const AnimationClip& clip, size_t index, uint64_t play);
    void WarnOnce(const std::string& key, const std::string& text);

    const AnimationClip* _clip = nullptr;
    std::vector<const AnimationClip*> _clips;
    bool _playAutomatically = true;

    bool _clipsMade = false;
    std::unique_ptr<AnimationClip> _defaultCopy;
    std::vector<std::pair<const AnimationClip*, std::unique_ptr<AnimationClip>>> _listCopies; // by asset
    AnimationClip* _playing = nullptr;
    double _startedAt = 0;   // game clock at Play
    double _sampledAt = 0;   // seconds since Play at the last sample, unwrapped
    uint64_t _play = 0;      // counts plays and stops: a handler that ends a play changes it
    bool _autoPlayPending = false;
    std::set<std::string> _warned;
};

} // namespace Platform
