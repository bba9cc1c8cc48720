/*
 * Builds the game's runtime from a GameSettings and loads scene 0 into its engine, giving back a
 * Result that holds the exception's text when either step throws what it catches.
 */
#include "app/GameStart.h"

#include "game/GameComponents.h"
#include "platform/Runtime.h"
#include "platform/scene/SceneLoadError.h"
#include "platform/scene/SceneManager.h"

namespace Quillmere::App {

Platform::Result<std::unique_ptr<Platform::Runtime>> StartRuntime(const GameSettings& settings) {
    Platform::Runtime::Options ro;
    ro.assetsRoot = settings.assets;
    ro.dataDirectory = settings.data;
    ro.registerComponents = RegisterGameComponents;
    ro.registerAssets = RegisterGameAssets;
    // A bad component or file in play is logged and the game goes on; the tests throw instead.
    ro.engine.errorPolicy = Platform::ErrorPolicy::Log;
    ro.engine.seed = settings.seed;
    ro.coalesceSoonSaves = settings.coalesceSoonSaves;
    ro.configureLog = settings.configureLog;
    // Anything derived from std::exception becomes a Failure here; LoadFirstScene turns just a
    // SceneLoadError into one and lets other exceptions through to its caller.
    try {
        return std::make_unique<Platform::Runtime>(std::move(ro));
    } catch (const std::exception& e) {
        return Platform::Failure{std::string(e.what())};
    }
}

Platform::Result<void> LoadFirstScene(Platform::Engine& engine) {
    try {
        engine.Scenes().LoadScene(0);
    } catch (const Platform::SceneLoadError& e) {
        return Platform::Failure{std::string("the first scene was rejected:\n") + e.what()};
    }
    return {};
}

} // namespace Quillmere::App
