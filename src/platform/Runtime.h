#pragma once

#include "platform/InputStage.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/scene/AssetDatabase.h"
#include "platform/scene/Project.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace Platform {

class ComponentRegistry;

// Everything a running game needs, made in the one order that works: the log, the project, the
// component registry, the assets (the engine's types, then the game's), the preferences, then the engine with its scene manager and its
// input stage. The game and the tests both start from here.
class Runtime {
public:
    struct Options {
        std::filesystem::path assetsRoot;
        std::filesystem::path dataDirectory;
        std::function<void(ComponentRegistry&)> registerComponents;
        // The game's own asset types, registered after the engine's (sprites, sounds, clips), so their
        // readers may check the engine's assets they name.
        std::function<void(AssetDatabase&)> registerAssets;
        EngineSettings engine;
        // The game: values saved "soon" (first-run defaults) are saved together at the end of the
        // frame, and at the end of the runtime, instead of each at once. Tests that read the file
        // right after a write leave it off.
        bool coalesceSoonSaves = false;
        // Lines go to the log's sinks; add a stdout sink to see them.
        std::function<void(Log&)> configureLog;
    };

    // Throws std::runtime_error (project.json) with the file and key in the message.
    explicit Runtime(Options options);
    ~Runtime();

    Log& GetLog() { return _log; }
    const Project& GetProject() const { return _project; }
    ComponentRegistry& Registry() { return *_registry; }
    AssetDatabase& Assets() { return *_assets; }
    PlayerPrefs& Prefs() { return *_prefs; }
    Engine& GetEngine() { return *_engine; }

private:
    Log _log;
    Project _project;
    // Held apart so the runtime's users need not see the registry's (JSON-heavy) header.
    std::unique_ptr<ComponentRegistry> _registry;
    std::unique_ptr<AssetDatabase> _assets;
    std::unique_ptr<PlayerPrefs> _prefs;
    std::unique_ptr<Engine> _engine;
    std::unique_ptr<InputStage> _input;
    Subscription _flushSaves;
};

} // namespace Platform
