// Animation clip files as the game uses them: checked as an asset when a scene names one, loaded when
// the scene is built, then played by an Animation component on the game clock, events and all.

#include "fuzz/Sandbox.h"
#include "fuzz/World.h"

#include "platform/animation/Animation.h"
#include "platform/animation/AnimationClip.h"
#include "platform/core/Scene.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/SceneFile.h"
#include "platform/scene/SceneManager.h"

#include <cmath>

namespace {

constexpr std::string_view ClipFile = "animations/fuzz.json";

// An object that plays the clip, and a child for curves that name one.
constexpr const char* HostScene = R"({"objects": [{"name": "Animated",
    "components": [{"type": "Animation", "_clip": "animations/fuzz.json", "_clips": ["animations/blink.json"]},
                   {"type": "SpriteRenderer", "_sprite": "art/coin.svg"}],
    "children": [{"name": "Child", "components": [{"type": "SpriteRenderer", "_sprite": "art/star.svg"}]}]}]})";

// What a loaded clip promises (AnimationClip.h).
void RequireWellFormed(const Platform::AnimationClip& clip) {
    Fuzzing::Require(clip.length > 0, "a loaded clip's length is above 0");
    for (const auto& curve : clip.curves) {
        Fuzzing::Require(!curve.keys.empty(), "a loaded curve has keys");
        for (size_t k = 1; k < curve.keys.size(); ++k) {
            Fuzzing::Require(curve.keys[k - 1].time <= curve.keys[k].time, "a curve's keys are in time order");
        }
    }
    for (size_t e = 0; e < clip.events.size(); ++e) {
        Fuzzing::Require(clip.events[e].time >= 0 && clip.events[e].time <= clip.length,
                         "an event's time lies in 0..length");
        Fuzzing::Require(e == 0 || clip.events[e - 1].time <= clip.events[e].time, "events are in time order");
        Fuzzing::Require(!clip.events[e].functionName.empty(), "an event names its operation");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Fuzzing::Sandbox& sandbox = Fuzzing::Sandbox::Get();
    sandbox.WriteAsset(ClipFile, data, size);
    Fuzzing::World world;
    Platform::AssetDatabase& assets = world.Assets();
    const std::string problem = assets.Check<Platform::AnimationClip>(ClipFile);
    if (!problem.empty()) {
        Fuzzing::Require(problem.find(ClipFile) != std::string::npos, "a rejected clip's problem names its file");
        return 0;
    }
    const auto host = Platform::ParseSceneDocument(assets, "scenes/fuzz.json", HostScene, Platform::SceneFileKind::Scene);
    Platform::Engine& engine = world.GetEngine();
    Platform::Scene& scene = engine.Scenes().CreateEmpty("fuzz");
    Platform::BuildScene(*host, scene, assets);
    const Platform::AnimationClip& clip = *assets.Get<Platform::AnimationClip>(ClipFile);
    RequireWellFormed(clip);
    // Two seconds of frames at a tenth of a second: the first pass, its end, a loop or a stop.
    for (int frame = 0; frame < 20; ++frame) {
        engine.Frame(0.1f);
    }
    for (const auto& curve : clip.curves) {
        for (const auto& key : curve.keys) {
            curve.Evaluate(key.time);
            curve.Evaluate(std::nextafter(key.time, -INFINITY));
        }
    }
    engine.Scenes().SetActive(nullptr);
    return 0;
}
