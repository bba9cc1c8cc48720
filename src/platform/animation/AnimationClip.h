#pragma once

#include "platform/core/Result.h"

#include "platform/scene/AssetDatabase.h"

#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// What a curve drives on its target object. Alpha goes to every Text, Image and SpriteRenderer on
// it; scale and position are the transform's local values.
enum class AnimatedProperty { Alpha, ScaleX, ScaleY, ScaleZ, PositionX, PositionY, PositionZ };

// "alpha", "scale.x", ... as clip files write them.
std::string_view PropertyName(AnimatedProperty property);

struct AnimationKey {
    float time = 0;
    float value = 0;
};

// One property of one object over time: straight lines between keys, held flat before the first key
// and after the last. Keys are in time order; two keys at one time make a jump.
struct AnimationCurve {
    std::string path; // child path from the animated object, "" for the object itself
    AnimatedProperty property = AnimatedProperty::Alpha;
    std::vector<AnimationKey> keys; // never empty in a loaded clip

    float Evaluate(float time) const;
};

// A named operation called on the animated object's components when the clip passes `time`.
struct AnimationEvent {
    float time = 0;
    std::string functionName;
};

// A clip file under assets/ (.json):
//   {"length": 1.0, "loop": true,
//    "curves": [{"path": "", "property": "alpha", "keys": [[0, 1], [0.5, 0], [1, 1]]},
//               {"path": "Child/Name", "property": "scale.x", "keys": [[0, 1], [1, 2]]}],
//    "events": [{"time": 0.5, "function": "AnimationEventCallback"}]}
// "length" (seconds, above 0) is required; "loop" defaults to false, "curves", "events" and a curve's
// "path" may be left out; "$comment" is allowed at the top. Event times lie in 0..length.
struct AnimationClip {
    std::string path; // under assets/, "animations/blink.json"
    std::string name; // the file's stem, "blink": what Animation::Play(name) looks for
    float length = 0;
    bool loop = false;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events; // in time order (a stable sort of the file's order)
};

template <>
struct AssetTraits<AnimationClip> {
    static constexpr const char* Name = "animation clip";
};

// Reads a clip file's text (the clip's path and name are the caller's to set), or gives its first
// problem with its place in the file ("curve 2: key 3: ...").
Result<AnimationClip> ParseAnimationClip(const std::string& text);

} // namespace Platform
