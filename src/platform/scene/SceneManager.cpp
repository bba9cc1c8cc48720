#include "platform/scene/SceneManager.h"

#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/core/Scene.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Project.h"
#include "platform/scene/SceneFile.h"

#include <chrono>

namespace Platform {

SceneManager::SceneManager(Engine& engine) : _engine(engine) {}

SceneManager::~SceneManager() {
    // The read may still be using the assets, which go after the engine; whoever keeps the
    // operation learns that it will never be activated.
    Supersede("The scene manager was destroyed before the load was activated");
    _active.reset();
}

int SceneManager::Count() const { return static_cast<int>(_engine.GetProject().scenes.size()); }

namespace {
const std::string& ScenePath(const Project& project, int index) {
    if (index < 0 || index >= static_cast<int>(project.scenes.size())) {
        throw InvalidOperationError("No scene with index " + std::to_string(index) + " in project.json (it lists " +
                                    std::to_string(project.scenes.size()) + ")");
    }
    return project.scenes[static_cast<size_t>(index)];
}
} // namespace

void SceneManager::LoadScene(int index) {
    if (_inFrame) {
        throw InvalidOperationError("A scene cannot be replaced in the middle of a frame; use LoadSceneAsync");
    }
    const std::optional<StoredPicks> picks = Picks();
    auto description = ReadSceneFile(_engine.Assets(), ScenePath(_engine.GetProject(), index), SceneFileKind::Scene,
                                     {}, picks ? &*picks : nullptr);
    // A load still waiting in the background would otherwise replace this scene later.
    Supersede("Replaced by a direct load of scene " + std::to_string(index) + " before it was activated");
    Activate(*description, index);
}

void SceneManager::Supersede(const std::string& why) {
    if (!_pending) {
        return;
    }
    if (_pending->_future.valid()) {
        _pending->_future.wait();
    }
    _pending->_error = why;
    _pending->_done = true;
    _pending.reset();
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(int index) {
    const std::string path = ScenePath(_engine.GetProject(), index);
    auto op = std::make_shared<SceneLoadOperation>();
    op->_index = index;
    AssetDatabase& assets = _engine.Assets();
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // No threads in the browser: the file is read by the first Poll instead.
    constexpr auto policy = std::launch::deferred;
#else
    constexpr auto policy = std::launch::async;
#endif
    op->_future = std::async(policy, [&assets, path, picks = Picks()] {
        return ReadSceneFile(assets, path, SceneFileKind::Scene, {}, picks ? &*picks : nullptr);
    });
    Supersede("Replaced by a later load of scene " + std::to_string(index) + " before it was activated");
    _pending = op;
    return op;
}

void SceneManager::Poll() {
    if (!_pending) {
        return;
    }
    auto keep = _pending;
    SceneLoadOperation& op = *keep;
    auto fail = [&](const std::exception& e) {
        op._error = e.what();
        op._done = true;
        if (dynamic_cast<const SceneLoadError*>(&e) != nullptr) {
            op._refused = true;
            _refusal = op._error;
        }
        _pending.reset();
        _engine.GetLog().Warning("[Scenes] Could not load scene " + std::to_string(op._index) + ":\n" + op._error);
    };
    // A deferred read (no thread to run it on) runs here, in the frame that polls it.
    if (!op._description && op._future.valid() &&
        (_waitForReads || op._future.wait_for(std::chrono::seconds(0)) != std::future_status::timeout)) {
        try {
            op._description = op._future.get();
            op._progress = 0.9f;
        } catch (const std::exception& e) {
            fail(e);
            return;
        }
    }
    if (op._description && op._allowActivation) {
        _pending.reset();
        // Building can still fail (an asset changed on disk since it was checked); the old scene stays.
        try {
            Activate(*op._description, op._index);
        } catch (const std::exception& e) {
            fail(e);
            return;
        }
        op._progress = 1.0f;
        op._done = true;
    }
}

std::optional<StoredPicks> SceneManager::Picks() const {
    if (!_readStored) {
        return std::nullopt;
    }
    StoredPicks picks;
    for (const std::string& key : _engine.Registry().PickKeys()) {
        picks.emplace(key, _readStored(key));
    }
    return picks;
}

void SceneManager::Activate(const SceneDescription& description, int index) {
    auto scene = std::make_unique<Scene>(description.file, &_engine, &_engine.Registry());
    // Build first, so a failure leaves the old scene running; create only once the old one is gone.
    scene->BeginBuild();
    try {
        BuildScene(description, *scene, _engine.Assets());
    } catch (...) {
        scene->EndBuild();
        throw;
    }
    _active.reset();
    _active = std::move(scene);
    _activeIndex = index;
    _active->EndBuild();
}

Scene* SceneManager::SetActive(std::unique_ptr<Scene> scene, int index) {
    _active.reset();
    _active = std::move(scene);
    _activeIndex = index;
    return _active.get();
}

Scene& SceneManager::CreateEmpty(const std::string& name) {
    return *SetActive(std::make_unique<Scene>(name, &_engine, &_engine.Registry()));
}

} // namespace Platform
