#pragma once

#include "platform/core/Result.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace Platform {
class Engine;
class Log;
class Runtime;
} // namespace Platform

// How the game starts wherever it runs: the desktop binary and the browser page both build their
// runtime here and load the first scene here, so they start the same game the same way.
namespace Quillmere::App {

struct GameSettings {
    std::filesystem::path assets;
    std::filesystem::path data;
    uint64_t seed = 0;
    // Values saved "soon" go out together at the end of the frame (see Platform::Runtime::Options).
    bool coalesceSoonSaves = false;
    // Where the log's lines go; called once, before anything is logged.
    std::function<void(Platform::Log&)> configureLog;
};

// The game's runtime, or why it cannot start (a broken project.json, with the file and key).
Platform::Result<std::unique_ptr<Platform::Runtime>> StartRuntime(const GameSettings& settings);

// The project's first scene, loaded at once, or why it was rejected.
Platform::Result<void> LoadFirstScene(Platform::Engine& engine);

} // namespace Quillmere::App
