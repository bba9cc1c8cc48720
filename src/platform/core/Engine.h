#pragma once

#include "platform/core/ActiveScenes.h"
#include "platform/core/Clock.h"
#include "platform/core/Event.h"
#include "platform/core/Extension.h"
#include "platform/core/Gizmos.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace Platform {

class Scene;
class PlayerPrefs;
class ComponentRegistry;
class AssetDatabase;
class SceneManager;
struct Project;

// The stages of one frame, in the order Engine::Frame runs them. Backends and subsystems hook in at
// a stage instead of the engine knowing them.
enum class FrameStage {
    Input,       // read the pointer and the touches
    PhysicsStep, // once per fixed step, after the components' FixedUpdate: simulate, then triggers
    Update,      // after the components' Update
    Streams,     // per-frame streams and timers
    Sequences,   // after the timed sequences were resumed
    Cameras,     // virtual cameras and the camera brain, on the drawn poses
    Draw,        // on the drawn poses
    EndOfFrame,  // after the end-of-frame sequences
    Count
};

// What happens to an exception that escapes a component hook, a sequence or a stream handler.
enum class ErrorPolicy {
    Rethrow, // tests: the fault surfaces at once
    Log,     // the game: logged as a warning, the frame goes on
};

struct EngineSettings {
    uint64_t seed = 1;
    ErrorPolicy errorPolicy = ErrorPolicy::Rethrow;
};

// The running game: clocks, the log, the random generator, the preferences, the component registry,
// the assets and the scenes, and the frame loop that ties them together. One per process in the game,
// one per test in tests. The engine only refers to the parts that live in the layers above it
// (project, registry, assets, preferences, scene manager); the runtime makes them and hands them in.
// There is no global way to it: components reach it through their scene, and plain game objects (the
// persisted models) are handed the preferences and the log they use when they are made.
class Engine {
public:
    Engine(const Project& project, const ComponentRegistry& registry, AssetDatabase& assets, PlayerPrefs& prefs,
           Log& log, EngineSettings settings = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const Clock& GetClock() const { return _clock; }
    void SetTimeScale(float scale) { _clock.timeScale = scale < 0 ? 0 : scale; }
    void SetTargetFrameRate(int fps) { _clock.targetFrameRate = fps; }
    // The physics step (project.json's), set before the first frame.
    void SetFixedDeltaTime(float step) { _clock.fixedDeltaTime = step; }
    Log& GetLog() { return _log; }
    Random& GetRandom() { return _random; }
    Gizmos& GetGizmos() { return _gizmos; }
    PlayerPrefs& Prefs() { return _prefs; }
    const ComponentRegistry& Registry() const { return _registry; }
    AssetDatabase& Assets() { return _assets; }
    const Project& GetProject() const { return _project; }
    SceneManager& Scenes() { return *_sceneManager; }
    Scene* ActiveScene() const;
    // Takes the scene manager, made for this engine before its first frame. Until then no scene is active.
    template <class Manager>
    void SetScenes(std::unique_ptr<Manager> scenes) {
        _sceneManager = scenes.get();
        _scenes = std::move(scenes);
    }

    // One frame of `unscaledDelta` real seconds. The order of its stages is the contract of the engine:
    //   1. clocks advance (the game clock by the delta times the time scale, at most maximumDeltaTime)
    //   2. a scene load whose activation was allowed replaces the active scene
    //   3. Input hooks
    //   4. pending Start calls
    //   5. zero or more physics steps, each: FixedUpdate of components, then PhysicsStep hooks
    //      (simulation and its trigger notifications), then Start calls for what they created; what
    //      a step writes is drawn between its pose before the step and after it (DrawnPoses). Then
    //      the clock's stepFraction: the remainder of the accumulator over the fixed step
    //   6. Update of components, then Update hooks
    //   7. per-frame streams and timers (Streams hooks after them)
    //   8. timed sequences whose wait is over (Sequences hooks after them)
    //   9. the drawn poses are put in: Cameras hooks; the components' gizmos (when on); Draw hooks;
    //      then the simulation's poses are back, bit for bit. The renderers' visibility, raised by
    //      the camera stage, judges on the simulation's poses (its handlers are game code). A backend
    //      drawing after the frame draws the same poses (the render stage puts them in itself)
    //  10. end-of-frame sequences, then EndOfFrame hooks
    //  11. objects destroyed during the frame are removed
    void Frame(float unscaledDelta);

    // A subsystem's engine-wide state (the sound device, haptics), made on first use.
    template <class T>
    T& Extension() {
        return _extensions.Get<T>(*this);
    }

    Event<>& Hook(FrameStage stage) { return _hooks[static_cast<size_t>(stage)]; }

    void ReportError(std::exception_ptr error, const std::string& where);
    ErrorPolicy GetErrorPolicy() const { return _settings.errorPolicy; }

private:
    void RunFixedSteps();

    const Project& _project;
    const ComponentRegistry& _registry;
    AssetDatabase& _assets;
    PlayerPrefs& _prefs;
    EngineSettings _settings;
    Clock _clock;
    Log& _log;
    Random _random;
    Gizmos _gizmos;
    std::unique_ptr<ActiveScenes> _scenes;
    SceneManager* _sceneManager = nullptr; // the same object as _scenes
    std::array<Event<>, static_cast<size_t>(FrameStage::Count)> _hooks;
    Extensions<Engine> _extensions;
    double _accumulator = 0;
};

} // namespace Platform
