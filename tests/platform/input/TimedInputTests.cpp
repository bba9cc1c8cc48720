// Pointer actions played on the game clock: when they land, where, and beside another source.

#include "platform/cameras/CameraSystem.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/TimedInputSource.h"

#include "support/TestWorld.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace Platform;
using Action = TimedPointerEvent::Action;

namespace {

// What one frame showed of the primary button, as "d" (down), "h" (held), "u" (up), "-" (none).
std::string Edges(const Input& input) {
    std::string s;
    s += input.GetMouseButtonDown(0) ? "d" : "";
    s += input.GetMouseButton(0) ? "h" : "";
    s += input.GetMouseButtonUp(0) ? "u" : "";
    return s.empty() ? "-" : s;
}

const Vector2 Window{540, 960};

} // namespace

TEST(TimedInput, EachActionLandsInTheFirstFrameWhoseGameTimeReachedIt) {
    struct Row {
        const char* what;
        std::vector<TimedPointerEvent> events;
        std::vector<std::string> frames; // at 0.1, 0.2, 0.3, 0.4 s of game time
    };
    const Vector2 p{10, 10};
    const std::vector<Row> rows{
        {"a hold over frames", {{0, Action::Press, p}, {0.35, Action::Release, p}}, {"dh", "h", "h", "u"}},
        {"a press and release in one frame give both edges, and were held in it",
         {{0.15, Action::Press, p}, {0.2, Action::Release, p}},
         {"-", "dhu", "-", "-"}},
        {"a time three float frames fall short of still lands on the third",
         {{0.3, Action::Press, p}},
         {"-", "-", "dh", "h"}},
        {"a release and a new press in one frame give both edges and a new hold",
         {{0, Action::Press, p}, {0.2, Action::Release, p}, {0.2, Action::Press, p}},
         {"dh", "dhu", "h", "h"}},
        {"nothing before its time", {{1, Action::Press, p}}, {"-", "-", "-", "-"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Testing::TestWorld world;
        auto& input = world.Engine().Extension<Input>();
        auto& timed = input.MakeSource<TimedInputSource>(world.Engine(), Window, row.events);
        std::vector<std::string> frames;
        for (int i = 0; i < 4; ++i) {
            world.Step(1, 0.1f);
            frames.push_back(Edges(input));
        }
        EXPECT_EQ(frames, row.frames);
        const size_t due = std::count_if(row.events.begin(), row.events.end(),
                                         [](const TimedPointerEvent& e) { return e.time <= 0.4; });
        EXPECT_EQ(timed.Remaining(), row.events.size() - due);
    }
}

// The window's source queues the same raw events between frames: a script and a mouse that do the
// same things at the same frames leave the same state, frame by frame.
TEST(TimedInput, AScriptLeavesTheStateTheWindowsMouseWouldAtTheSameFrames) {
    struct Step {
        double time;
        Action action;
        Vector2 window; // y down
    };
    const std::vector<Step> steps{
        {0.1, Action::Move, {100, 200}},  {0.2, Action::Press, {100, 200}},   {0.2, Action::Move, {110, 190}},
        {0.4, Action::Move, {300, 500}},  {0.5, Action::Release, {300, 500}}, {0.5, Action::Press, {5, 955}},
        {0.6, Action::Release, {539, 0}},
    };
    Testing::TestWorld scripted;
    Testing::TestWorld mouse;
    std::vector<TimedPointerEvent> events;
    for (const Step& s : steps) {
        events.push_back({s.time, s.action, s.window});
    }
    // The cameras draw at twice the window's pixels, as on a HiDPI screen.
    const Vector2 drawable{1080, 1920};
    scripted.Scene().Extension<CameraSystem>().SetScreenSize(drawable);
    auto& script = scripted.Engine().Extension<Input>().MakeSource<TimedInputSource>(scripted.Engine(), Window, events);
    auto& queue = mouse.Engine().Extension<Input>().MakeSource<QueuedInputSource>();
    size_t next = 0;
    for (int frame = 1; frame <= 7; ++frame) {
        const double time = frame * 0.1 + 1e-6;
        for (; next < steps.size() && steps[next].time <= time; ++next) {
            const Step& s = steps[next];
            const auto kind = s.action == Action::Press     ? InputEvent::Kind::ButtonDown
                              : s.action == Action::Release ? InputEvent::Kind::ButtonUp
                                                            : InputEvent::Kind::Move;
            queue.Push({kind, 0, WindowPointToScreen(s.window, Window, drawable)});
        }
        scripted.Step(1, 0.1f);
        mouse.Step(1, 0.1f);
        SCOPED_TRACE("frame " + std::to_string(frame));
        const InputState& a = scripted.Engine().Extension<Input>().State();
        const InputState& b = mouse.Engine().Extension<Input>().State();
        EXPECT_EQ(a.mousePosition, b.mousePosition);
        EXPECT_EQ(a.held, b.held);
        EXPECT_EQ(a.down, b.down);
        EXPECT_EQ(a.up, b.up);
    }
    EXPECT_EQ(script.Remaining(), 0u);
    // The last release at the window's top-right corner is the screen's top-right, y up.
    EXPECT_EQ(scripted.Engine().Extension<Input>().MousePosition(), (Vector2{1078, 1920}));
}

TEST(TimedInput, PointsFollowTheScreenTheCamerasDrawTo) {
    struct Row {
        Vector2 screen;
        Vector2 expect;
    };
    // The window point 135, 240 of a 540x960 window: a quarter across, a quarter down.
    const std::vector<Row> rows{
        {{540, 960}, {135, 720}},
        {{1080, 1920}, {270, 1440}},
        {{1280, 720}, {320, 540}},
    };
    for (const auto& row : rows) {
        Testing::TestWorld world;
        world.Scene().Extension<CameraSystem>().SetScreenSize(row.screen);
        world.Engine().Extension<Input>().MakeSource<TimedInputSource>(
            world.Engine(), Window, std::vector<TimedPointerEvent>{{0, Action::Move, {135, 240}}});
        world.Step();
        EXPECT_EQ(world.Engine().Extension<Input>().MousePosition(), row.expect);
    }
}

TEST(TimedInput, ACombinedSourceFillsFromEachInTurn) {
    Testing::TestWorld world;
    world.Scene().Extension<CameraSystem>().SetScreenSize(Window);
    auto& input = world.Engine().Extension<Input>();
    auto& both = input.MakeSource<CombinedInputSource>();
    auto& mouse = both.Add(std::make_unique<ScriptedInputSource>());
    both.Add(std::make_unique<TimedInputSource>(
        world.Engine(), Window,
        std::vector<TimedPointerEvent>{{0, Action::Move, {40, 60}}, {0.2, Action::Release, {40, 60}}}));
    mouse.Press({500, 500});
    world.Step(1, 0.1f);
    EXPECT_EQ(Edges(input), "dh") << "the mouse's press";
    EXPECT_EQ(input.MousePosition(), (Vector2{40, 900})) << "the script moved after the mouse's event";
    world.Step(1, 0.1f);
    EXPECT_EQ(Edges(input), "u") << "the script's release ends the mouse's hold: one pointer";
}
