#pragma once

#include "platform/Runtime.h"
#include "platform/core/Scene.h"
#include "support/TempDir.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace Testing {

// A headless engine for one test: the real runtime with the platform's components (and what
// `registerMore` and `registerMoreAssets` add), preferences in a fresh folder, every log line captured. Frames are stepped
// with a fixed delta. The game's tests use GameWorld, which registers the game's components too.
class TestWorld {
public:
    struct Options {
        // The shipped assets unless a test brings its own folder.
        std::optional<std::filesystem::path> assets;
        // Another test's data folder, to play a "restart" on the same saved state.
        std::optional<std::filesystem::path> dataDirectory;
        uint64_t seed = 1;
        std::function<void(Platform::ComponentRegistry&)> registerMore;
        // Asset types beside the engine's, registered after them.
        std::function<void(Platform::AssetDatabase&)> registerMoreAssets;
        // As the game: defaults saved together at the end of the frame (Runtime::Options).
        bool coalesceSoonSaves = false;
    };

    TestWorld();
    explicit TestWorld(Options options);
    virtual ~TestWorld();

    Platform::Engine& Engine() { return _runtime->GetEngine(); }
    Platform::Runtime& Runtime() { return *_runtime; }
    Platform::LogCapture& Log() { return *_capture; }
    Platform::PlayerPrefs& Prefs() { return _runtime->Prefs(); }
    const std::filesystem::path& DataDirectory() const { return _dataDirectory; }

    // The active scene; an empty one is made on first use when none was loaded.
    Platform::Scene& Scene();
    Platform::Scene& NewScene(const std::string& name = "test");
    void LoadScene(int index);

    void Step(int frames = 1, float delta = DefaultDelta);
    // Steps whole frames until at least `seconds` of game time have passed.
    void StepSeconds(double seconds, float delta = DefaultDelta);

    // Steps frames until `done` holds, giving background work a millisecond between frames; false when
    // it still does not hold after `maxFrames`.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 10000, float delta = DefaultDelta);

    static constexpr float DefaultDelta = 1.0f / 60.0f;

private:
    std::unique_ptr<TempDir> _ownData;
    std::filesystem::path _dataDirectory;
    std::unique_ptr<Platform::Runtime> _runtime;
    std::unique_ptr<Platform::LogCapture> _capture;
};

} // namespace Testing
