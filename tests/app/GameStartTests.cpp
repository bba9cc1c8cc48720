// The start the game binary and the browser page share: the runtime from its settings, then the first
// scene, each failing with its reason rather than an exception.

#include "app/GameStart.h"
#include "app/RunObserver.h"

#include "platform/Runtime.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using Quillmere::App::GameSettings;
using Quillmere::App::LoadFirstScene;
using Quillmere::App::RunEnd;
using Quillmere::App::StartRuntime;

namespace {

std::string ShippedProject() {
    std::ifstream in(QUILLMERE_SOURCE_ASSETS "/project.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(GameStart, TheShippedGameStartsOnItsFirstScene) {
    Testing::TempDir data;
    GameSettings settings;
    settings.assets = QUILLMERE_SOURCE_ASSETS;
    settings.data = data.Path();
    settings.seed = 5;
    auto runtime = StartRuntime(settings);
    ASSERT_TRUE(runtime.Ok()) << runtime.Error();
    Platform::Engine& engine = (*runtime)->GetEngine();
    const auto loaded = LoadFirstScene(engine);
    ASSERT_TRUE(loaded.Ok()) << loaded.Error();
    EXPECT_NE(engine.ActiveScene(), nullptr);
}

TEST(GameStart, AProjectOrAFirstSceneThatCannotBeReadSaysWhy) {
    Testing::TempDir dir;
    GameSettings settings;
    settings.assets = dir.Path() / "assets";
    settings.data = dir.Path() / "data";
    const auto none = StartRuntime(settings);
    ASSERT_FALSE(none.Ok());
    EXPECT_NE(none.Error().find("project.json: cannot be opened"), std::string::npos) << none.Error();

    dir.Write("assets/project.json", ShippedProject());
    dir.Write("assets/scenes/Main.json", "{\"objects\": [");
    auto runtime = StartRuntime(settings);
    ASSERT_TRUE(runtime.Ok()) << runtime.Error();
    const auto loaded = LoadFirstScene((*runtime)->GetEngine());
    ASSERT_FALSE(loaded.Ok());
    EXPECT_EQ(loaded.Error().rfind("the first scene was rejected:\nscenes/Main.json:1:", 0), 0u) << loaded.Error();
}

// When a run's frames stop: at its set time (a frame within a nanosecond of it counts), at a later one
// set since, never without one, and at once when something it needs failed.
TEST(RunEnd, IsReachedAtItsTimeOrAtOnce) {
    struct Row {
        const char* what;
        std::optional<double> at;
        std::optional<double> movedTo;
        bool now;
        double time;
        bool reached;
    };
    const Row rows[] = {
        {"no end is never reached", std::nullopt, std::nullopt, false, 1e9, false},
        {"before its time", 2.0, std::nullopt, false, 1.5, false},
        {"at its time", 2.0, std::nullopt, false, 2.0, true},
        {"a frame's rounding short of it", 2.0, std::nullopt, false, 2.0 - 1e-10, true},
        {"moved later", 2.0, 5.0, false, 3.0, false},
        {"an end set on a run without one", std::nullopt, 3.0, false, 3.0, true},
        {"a failure ends it whatever the time", std::nullopt, std::nullopt, true, 0.0, true},
        {"a failure before a set time", 9.0, std::nullopt, true, 1.0, true},
    };
    for (const Row& row : rows) {
        RunEnd end(row.at);
        if (row.movedTo) {
            end.At(*row.movedTo);
        }
        if (row.now) {
            end.Now();
        }
        EXPECT_EQ(end.Reached(row.time), row.reached) << row.what;
    }
}
