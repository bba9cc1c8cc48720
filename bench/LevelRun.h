#pragma once

// What bench_frame and bench_peers_ours both start from: the headless game on a shipped level, as the
// runner plays it from that level's input file.

#include "platform/Runtime.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/TimedInputSource.h"
#include "platform/scene/SceneManager.h"

#include "app/InputScript.h"
#include "game/GameComponents.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <utility>

namespace Bench {

// The game from a data folder under `root` whose prefs hold the level: seed 5, a 540x960 screen, the
// level's input file from `inputs` (a folder of levelNN.txt). `fixedStep` 0 keeps the project's fixed
// step. `endTime`, where given, is the last input's time and the three seconds the runner plays after it.
inline std::unique_ptr<Platform::Runtime> StartLevel(const std::filesystem::path& root, int level, float fixedStep,
                                                     const std::filesystem::path& assets,
                                                     const std::filesystem::path& inputs, double* endTime = nullptr) {
    std::filesystem::create_directories(root / "data");
    std::ofstream(root / "data" / "prefs.json") << "{\"Level\": " << level << "}\n";
    Platform::Runtime::Options ro;
    ro.assetsRoot = assets;
    ro.dataDirectory = root / "data";
    ro.registerComponents = Quillmere::RegisterGameComponents;
    ro.registerAssets = Quillmere::RegisterGameAssets;
    ro.engine.errorPolicy = Platform::ErrorPolicy::Log;
    ro.engine.seed = 5;
    ro.coalesceSoonSaves = true; // as the game
    auto runtime = std::make_unique<Platform::Runtime>(ro);
    Platform::Engine& engine = runtime->GetEngine();
    if (fixedStep > 0) {
        engine.SetFixedDeltaTime(fixedStep);
    }
    // As the headless runner: the next level's load takes the same frames however fast they run.
    engine.Scenes().SetWaitForBackgroundReads(true);
    engine.Scenes().LoadScene(0);
    char file[32];
    std::snprintf(file, sizeof file, "level%02d.txt", level);
    auto script = Quillmere::App::LoadInputScript(inputs / file, 540, 960);
    if (!script) {
        throw std::runtime_error(script.Error());
    }
    if (endTime != nullptr) {
        *endTime = (script->empty() ? 0.0 : script->back().time) + 3.0;
    }
    engine.Extension<Platform::Input>().MakeSource<Platform::TimedInputSource>(engine, Platform::Vector2{540, 960},
                                                                              std::move(script).Value());
    return runtime;
}

} // namespace Bench
