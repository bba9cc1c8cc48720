// The shipped road input (assets/input/level-road.txt, seed 5, 540x960) played through the game
// world as the runner plays it, and the main camera's framing of play measured from its view and
// the barbers' positions: a calm picture, never past the set, the walking barber's circle in view.

#include "app/InputScript.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/TimedInputSource.h"
#include "support/CameraFraming.h"
#include "support/LevelRoad.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const std::filesystem::path Assets = QUILLMERE_SOURCE_ASSETS;
const std::filesystem::path Road = Assets / "input/level-road.txt";

TEST(CameraFraming, TheRoadInputIsFramedCalmlyOnTheSetWithTheBarbersInView) {
    const Testing::Recording recording = Testing::ReadRecordingHeader(Road);
    ASSERT_EQ(recording.seed, 5u);
    auto script = Quillmere::App::LoadInputScript(Road, 540, 960);
    ASSERT_TRUE(script.Ok()) << script.Error();
    const double end = script->back().time + 1.0;

    Testing::CameraFraming framing;
    Testing::LevelRoad::Settings settings;
    settings.seed = recording.seed;
    settings.delta = 1.0f / 120.0f;
    settings.screen = Platform::Vector2{540, 960};
    settings.afterFrame = [&](Testing::LevelRoad& road) { framing.AfterFrame(road.World().Engine()); };
    Testing::LevelRoad r(settings);
    auto& engine = r.World().Engine();
    engine.Extension<Platform::Input>().MakeSource<Platform::TimedInputSource>(engine, Platform::Vector2{540, 960},
                                                                              std::move(script).Value());
    while (r.Now() < end) {
        r.Step();
    }
    ASSERT_EQ(r.World().Prefs().GetInt("Level"), 2) << "the road played to the second monster";

    const Testing::CameraFigures& f = framing.Figures();
    // A loss and a whole win of orbiting: some forty seconds at 120 frames a second.
    ASSERT_GT(f.playFrames, 3000);
    EXPECT_LE(f.maxMovePixels, 8.0) << "at " << f.maxMoveTime << " s";
    EXPECT_EQ(f.framesPastSet, 0) << f.PercentPastSet() << " % of play frames show past the set";
    EXPECT_GE(f.PercentCircleInside(), 99.0);

    // The runner's way (what bench_camera plays) sees the same frames.
    Testing::TempDir data;
    const Testing::CameraFigures runner = Testing::PlayRecording(Assets, recording, data.Path() / "runner");
    ASSERT_EQ(recording.screen, (Platform::Vector2{540, 960}));
    EXPECT_EQ(runner.playFrames, f.playFrames);
    EXPECT_EQ(runner.framesPastSet, f.framesPastSet);
    EXPECT_EQ(runner.framesCircleInside, f.framesCircleInside);
    EXPECT_DOUBLE_EQ(runner.maxMovePixels, f.maxMovePixels);
}

} // namespace
