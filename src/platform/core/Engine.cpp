#include "platform/core/Engine.h"

#include "platform/core/Scene.h"

#include <algorithm>
#include <optional>

namespace Platform {

Engine::Engine(const Project& project, const ComponentRegistry& registry, AssetDatabase& assets, PlayerPrefs& prefs,
               Log& log, EngineSettings settings)
    : _project(project), _registry(registry), _assets(assets), _prefs(prefs), _settings(settings), _log(log),
      _random(settings.seed) {}

Engine::~Engine() {
    // The scene goes first: its components may still reach the engine while they are torn down.
    _scenes.reset();
    _extensions.Clear();
}

Scene* Engine::ActiveScene() const { return _scenes != nullptr ? _scenes->Active() : nullptr; }

void Engine::ReportError(std::exception_ptr error, const std::string& where) {
    if (_settings.errorPolicy == ErrorPolicy::Rethrow) {
        std::rethrow_exception(error);
    }
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        _log.Warning("Error in " + where + ": " + e.what());
    } catch (...) {
        _log.Warning("Error in " + where + ": unknown exception");
    }
}

void Engine::Frame(float unscaledDelta) {
    if (unscaledDelta < 0) {
        unscaledDelta = 0;
    }
    // 1. Clocks: frozen for the rest of the frame.
    ++_clock.frameCount;
    _clock.unscaledDeltaTime = unscaledDelta;
    _clock.unscaledTime += unscaledDelta;
    _clock.deltaTime = std::min(unscaledDelta, _clock.maximumDeltaTime) * _clock.timeScale;
    _clock.time += _clock.deltaTime;

    // 2. A background load that may activate replaces the scene before anything runs in it.
    if (_scenes != nullptr) {
        _scenes->Poll();
        _scenes->SetInFrame(true);
    }
    struct InFrame {
        ActiveScenes* s;
        ~InFrame() {
            if (s != nullptr) {
                s->SetInFrame(false);
            }
        }
    } inFrame{_scenes.get()};

    Scene* scene = ActiveScene();
    Hook(FrameStage::Input).Raise();
    if (scene != nullptr) {
        scene->RunStarts();
    }
    RunFixedSteps();
    if (scene != nullptr) {
        scene->RunStarts();
        scene->RunUpdate();
    }
    Hook(FrameStage::Update).Raise();
    if (scene != nullptr) {
        scene->Streams().Tick();
    }
    Hook(FrameStage::Streams).Raise();
    if (scene != nullptr) {
        scene->Sequences().ResumeTimed();
    }
    Hook(FrameStage::Sequences).Raise();
    {
        // 9. The cameras follow what is drawn; nothing after this scope sees it.
        std::optional<DrawnPoses::Shown> drawn;
        if (scene != nullptr) {
            drawn.emplace(scene->Poses());
        }
        Hook(FrameStage::Cameras).Raise();
        if (_gizmos.Enabled()) {
            _gizmos.Clear();
            if (scene != nullptr) {
                scene->RunDrawGizmos();
            }
        }
        Hook(FrameStage::Draw).Raise();
    }
    if (scene != nullptr) {
        scene->Sequences().ResumeEndOfFrame();
    }
    Hook(FrameStage::EndOfFrame).Raise();
    if (scene != nullptr) {
        scene->FlushDestroyed();
    }
}

void Engine::RunFixedSteps() {
    _accumulator += _clock.deltaTime;
    const double step = _clock.fixedDeltaTime;
    // A hair of tolerance: 0.02 s of frames at 1/120 s must give a step, not wait for rounding.
    while (_accumulator + 1e-9 >= step) {
        _accumulator -= step;
        _clock.fixedTime += step;
        // What the step writes, from FixedUpdate to the Start calls, is a move between two steps.
        struct Stepping {
            Scene* scene;
            explicit Stepping(Scene* s) : scene(s) {
                if (scene != nullptr) {
                    scene->Poses().BeginStep();
                }
            }
            ~Stepping() {
                if (scene != nullptr) {
                    scene->Poses().EndStep();
                }
            }
        } stepping{ActiveScene()};
        if (Scene* scene = ActiveScene()) {
            scene->RunFixedUpdate();
        }
        Hook(FrameStage::PhysicsStep).Raise();
        if (Scene* scene = ActiveScene()) {
            scene->RunStarts();
        }
    }
    // Within a hair of a whole step, the tolerance above may leave the remainder just below zero.
    _clock.stepFraction = step > 0 ? static_cast<float>(std::clamp(_accumulator / step, 0.0, 1.0)) : 1.0f;
}

} // namespace Platform
