#include "platform/Runtime.h"

#include "platform/PlatformComponents.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/SceneManager.h"

namespace Platform {

Runtime::Runtime(Options options) : _registry(std::make_unique<ComponentRegistry>()) {
    if (options.configureLog) {
        options.configureLog(_log);
    }
    _project = Project::Load(options.assetsRoot);
    RegisterPlatformComponents(*_registry);
    if (options.registerComponents) {
        options.registerComponents(*_registry);
    }
    _assets = std::make_unique<AssetDatabase>(options.assetsRoot, _project, *_registry);
    RegisterPlatformAssets(*_assets);
    if (options.registerAssets) {
        options.registerAssets(*_assets);
    }
    _prefs = std::make_unique<PlayerPrefs>(options.dataDirectory, &_log);
    _engine = std::make_unique<Engine>(_project, *_registry, *_assets, *_prefs, _log, options.engine);
    _engine->SetFixedDeltaTime(_project.fixedTimestep);
    auto scenes = std::make_unique<SceneManager>(*_engine);
    // The level templates a scene picks by a saved number are read when they are picked.
    scenes->SetStoredNumbers([prefs = _prefs.get()](const std::string& key) { return prefs->GetInt(key); });
    _engine->SetScenes(std::move(scenes));
    _input = std::make_unique<InputStage>(*_engine);
    if (options.coalesceSoonSaves) {
        _prefs->SetCoalesceSoonSaves(true);
        _flushSaves = _engine->Hook(FrameStage::EndOfFrame).Subscribe([this] { _prefs->FlushDeferred(); });
    }
}

Runtime::~Runtime() {
    _flushSaves = {};
    _input.reset();
    _engine.reset();
    // After the scene's teardown, which may still have written.
    _prefs->FlushDeferred();
    _prefs.reset();
    _assets.reset();
}

} // namespace Platform
