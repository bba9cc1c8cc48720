// What the recorder writes down plays back, through a TimedInputSource, to the very input state of
// every frame it saw.

#include "platform/cameras/CameraSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/InputRecorder.h"
#include "platform/input/TimedInputSource.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Platform;
using Kind = InputEvent::Kind;

namespace {

const Vector2 Window{540, 960};

struct Row {
    const char* what;
    Vector2 screen;
    // The raw events a source hands over before each frame (screen pixels, y up).
    std::vector<std::vector<InputEvent>> frames;
    // How many actions the recording should hold.
    size_t recorded;
};

InputEvent Down(float x, float y) { return {Kind::ButtonDown, 0, {x, y}}; }
InputEvent Up(float x, float y) { return {Kind::ButtonUp, 0, {x, y}}; }
InputEvent Move(float x, float y) { return {Kind::Move, 0, {x, y}}; }

} // namespace

TEST(InputRecorder, ARecordingPlaysBackToTheSameStateEveryFrame) {
    const std::vector<Row> rows{
        {"a press held over frames, then released", Window, {{Down(10, 20)}, {}, {}, {Up(10, 20)}, {}}, 2},
        {"a tap within one frame gives both edges", Window, {{}, {Down(270, 192), Up(270, 192)}, {}}, 2},
        {"a release and a press again within one frame", Window, {{Down(5, 5)}, {Up(5, 5), Down(6, 6)}, {}, {Up(6, 6)}},
         4},
        {"press, release and press again within one frame", Window, {{Down(1, 1), Up(2, 2), Down(3, 3)}, {}, {Up(3, 3)}},
         4},
        {"a drag: moves while held, the last of a frame's moves kept",
         Window,
         {{Down(100, 100)}, {Move(110, 120), Move(120, 140)}, {Move(130, 160)}, {}, {Up(130, 160)}},
         4},
        {"moves while up are kept too: the UI reads the pointer", Window, {{Move(300, 400)}, {Move(301, 402)}, {}}, 2},
        {"a screen at twice the window's pixels, with fractions and points near the edges",
         {1080, 1920},
         {{Down(0.1f, 1919.5f)}, {Move(1079.5f, 0.25f)}, {Up(333.3f, 777.75f)}, {Move(0, 0)}},
         4},
        {"a screen of another shape than the window", {1280, 720}, {{Down(12.5f, 700)}, {Up(1279, 1)}}, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Testing::TestWorld live;
        live.Scene().Extension<CameraSystem>().SetScreenSize(row.screen);
        auto& queue = live.Engine().Extension<Input>().MakeSource<QueuedInputSource>();
        InputRecorder recorder(live.Engine(), Window);
        std::vector<InputState> seen;
        for (const auto& frame : row.frames) {
            for (const InputEvent& e : frame) {
                queue.Push(e);
            }
            live.Step(1, 0.1f);
            seen.push_back(live.Engine().Extension<Input>().State());
        }
        EXPECT_EQ(recorder.Events().size(), row.recorded);

        Testing::TestWorld replay;
        replay.Scene().Extension<CameraSystem>().SetScreenSize(row.screen);
        auto& timed = replay.Engine().Extension<Input>().MakeSource<TimedInputSource>(replay.Engine(), Window,
                                                                                       recorder.Events());
        for (size_t i = 0; i < seen.size(); ++i) {
            replay.Step(1, 0.1f);
            SCOPED_TRACE("frame " + std::to_string(i + 1));
            const InputState& got = replay.Engine().Extension<Input>().State();
            EXPECT_EQ(got.mousePosition, seen[i].mousePosition);
            EXPECT_EQ(got.held, seen[i].held);
            EXPECT_EQ(got.down, seen[i].down);
            EXPECT_EQ(got.up, seen[i].up);
        }
        EXPECT_EQ(timed.Remaining(), 0u);
        EXPECT_EQ(recorder.LastTime(), recorder.Events().back().time);
        for (const TimedPointerEvent& e : recorder.Events()) {
            EXPECT_TRUE(e.point.x >= 0 && e.point.x < Window.x && e.point.y >= 0 && e.point.y <= Window.y)
                << "inside the window: " << e.point.x << " " << e.point.y;
        }
    }
}

// Whole pixels, as a mouse and the bot give them, map back exactly on any common screen; a point finer
// than the window's floats can say comes back as near as they can.
TEST(InputRecorder, WholePixelsComeBackExactly) {
    for (const Vector2 screen : {Vector2{540, 960}, Vector2{1080, 1920}, Vector2{720, 1280}}) {
        for (float x = 0; x < screen.x; x += 37) {
            for (float y = 0; y < screen.y; y += 53) {
                const Vector2 window = InputRecorder::WindowPointOf({x, y}, Window, screen);
                ASSERT_EQ(WindowPointToScreen(window, Window, screen), (Vector2{x, y}))
                    << x << " " << y << " on " << screen.x << "x" << screen.y;
            }
        }
    }
    // Below a float step of the window no point maps exactly (the screen's y is 1920 less a window
    // float doubled): the nearest comes back.
    const Vector2 screen{1080, 1920};
    const Vector2 back = WindowPointToScreen(InputRecorder::WindowPointOf({333.3f, 777.7f}, Window, screen), Window, screen);
    EXPECT_EQ(back.x, 333.3f);
    EXPECT_NE(back.y, 777.7f);
    EXPECT_NEAR(back.y, 777.7f, 1e-4f);
}

// A recorder that keeps nothing but the time of the last action, for a long run that needs only that.
TEST(InputRecorder, WithoutKeepingEventsItKnowsTheLastActionsTime) {
    Testing::TestWorld world;
    world.Scene().Extension<CameraSystem>().SetScreenSize(Window);
    auto& queue = world.Engine().Extension<Input>().MakeSource<QueuedInputSource>();
    InputRecorder recorder(world.Engine(), Window, false);
    world.Step(2, 0.1f);
    EXPECT_FALSE(recorder.LastTime().has_value());
    queue.Push(Down(1, 1));
    world.Step(1, 0.1f);
    const double pressed = world.Engine().GetClock().time;
    world.Step(3, 0.1f);
    EXPECT_EQ(recorder.LastTime(), pressed);
    EXPECT_TRUE(recorder.Events().empty());
}
