// The input file of `quillmere --input`: what it reads, what it refuses, what it writes, and the
// shipped example played through the input layer.

#include "app/InputScript.h"

#include "platform/audio/AudioSystem.h"
#include "platform/cameras/CameraSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/haptics/Haptics.h"
#include "platform/input/Input.h"
#include "platform/input/TimedInputSource.h"
#include "platform/ui/RectTransform.h"
#include "support/GameWorld.h"
#include "support/TempDir.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using Platform::TimedPointerEvent;
using Quillmere::App::FormatInputEvent;
using Quillmere::App::LoadInputScript;
using Quillmere::App::ReadInputScript;
using Action = TimedPointerEvent::Action;

// A UTF-8 byte order mark, as some editors begin a file.
const std::string Bom = "\xEF\xBB\xBF";

TEST(InputScript, AcceptedFilesGiveTheirEventsInOrder) {
    struct Row {
        const char* what;
        std::string text;
        std::vector<TimedPointerEvent> events;
    };
    const std::vector<Row> rows{
        {"nothing at all", "", {}},
        {"only comments and blank lines", "# a tap, some day\n\n   \t\n#\n", {}},
        {"a tap with a move",
         "0.5 press 270 700\n0.52 move 275 690\n0.6 release 275 690\n",
         {{0.5, Action::Press, {270, 700}}, {0.52, Action::Move, {275, 690}}, {0.6, Action::Release, {275, 690}}}},
        {"comments after the fields, tabs, CRLF, no last newline",
         "# header\r\n\t0 press\t0  0 # the corner\r\n1e-3 release 539.5 959.75\r\n\r\n0.001 move 1 2",
         {{0, Action::Press, {0, 0}}, {0.001, Action::Release, {539.5f, 959.75f}}, {0.001, Action::Move, {1, 2}}}},
        {"a UTF-8 byte order mark before the first line, and the latest time there may be",
         Bom + "# saved by an editor that marks its files\n1000000 press 1 1\n",
         {{1e6, Action::Press, {1, 1}}}},
        {"a byte order mark right before the first event",
         Bom + "0.5 press 55 55\r\n",
         {{0.5, Action::Press, {55, 55}}}},
        {"equal times keep the file's order; moves need no press; a file may end pressed",
         "2 move 10 10\n2 press 10 10\n2 release 10 10\n2.0 press .5 5.\n",
         {{2, Action::Move, {10, 10}},
          {2, Action::Press, {10, 10}},
          {2, Action::Release, {10, 10}},
          {2, Action::Press, {0.5f, 5}}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const auto script = ReadInputScript(row.text, "tap.txt", 540, 960);
        ASSERT_TRUE(script.Ok()) << script.Error();
        EXPECT_EQ(*script, row.events);
    }
}

TEST(InputScript, RefusedFilesNameTheFileAndTheLine) {
    struct Row {
        std::string text;
        std::string error;
    };
    const std::string tap = "0.5 press 55 55\n";
    const std::vector<Row> rows{
        // Lines that are not four fields.
        {"0.5 press 55\n", "in.txt:1: wants TIME VERB X Y, like '0.5 press 270 700', not '0.5 press 55'"},
        {tap + "0.6 release 55 55 55\n",
         "in.txt:2: wants TIME VERB X Y, like '0.5 press 270 700', not '0.6 release 55 55 55'"},
        {"# fine\n\npress\n", "in.txt:3: wants TIME VERB X Y, like '0.5 press 270 700', not 'press'"},
        {std::string(100, 'x') + "\n",
         "in.txt:1: wants TIME VERB X Y, like '0.5 press 270 700', not '" + std::string(40, 'x') + "...'"},
        // Numbers outside the runner's plain decimal.
        {"-1 press 55 55\n", "in.txt:1: the time wants seconds of 0 or more in plain decimal, not '-1'"},
        {"0x1 press 55 55\n", "in.txt:1: the time wants seconds of 0 or more in plain decimal, not '0x1'"},
        {"inf press 55 55\n", "in.txt:1: the time wants seconds of 0 or more in plain decimal, not 'inf'"},
        {"1e400 press 55 55\n", "in.txt:1: the time wants seconds of 0 or more in plain decimal, not '1e400'"},
        {"0.5s press 55 55\n", "in.txt:1: the time wants seconds of 0 or more in plain decimal, not '0.5s'"},
        {"0.5 press -1 55\n", "in.txt:1: x wants window pixels in plain decimal, not '-1'"},
        {"0.5 press 55 +5\n", "in.txt:1: y wants window pixels in plain decimal, not '+5'"},
        {"0.5 press 55 nan\n", "in.txt:1: y wants window pixels in plain decimal, not 'nan'"},
        // Times past the last one a file may give.
        {"1e300 press 1 1\n", "in.txt:1: the time 1e300 is past the last a file may give, 1000000 s (about 11.5 days of game time)"},
        {tap + "1000000.001 release 55 55\n",
         "in.txt:2: the time 1000000.001 is past the last a file may give, 1000000 s (about 11.5 days of game time)"},
        // A byte order mark is skipped only at the very start.
        {tap + Bom + "0.6 release 55 55\n",
         "in.txt:2: the time wants seconds of 0 or more in plain decimal, not '" + Bom + "0.6'"},
        {Bom + Bom + "0.5 press 55 55\n",
         "in.txt:1: the time wants seconds of 0 or more in plain decimal, not '" + Bom + "0.5'"},
        // Unknown verbs, which are spelled one way.
        {"0.5 tap 55 55\n", "in.txt:1: unknown verb 'tap', not press, move or release"},
        {"0.5 Press 55 55\n", "in.txt:1: unknown verb 'Press', not press, move or release"},
        // Time going backwards.
        {tap + "0.4 release 55 55\n", "in.txt:2: the time 0.4 comes before the previous event's 0.5"},
        // Points outside the 540x960 window.
        {"0.5 press 540 55\n", "in.txt:1: the point 540 55 is outside the 540x960 window"},
        {"0.5 move 55 960.5\n", "in.txt:1: the point 55 960.5 is outside the 540x960 window"},
        {"0.5 move 1e9 0\n", "in.txt:1: the point 1e9 0 is outside the 540x960 window"},
        // Press and release out of turn.
        {tap + "0.6 move 60 60\n0.7 press 60 60\n", "in.txt:3: a press while the pointer is pressed since line 1"},
        {"0.5 release 55 55\n", "in.txt:1: a release while the pointer is up"},
        {tap + "0.6 release 55 55\n0.7 release 55 55\n", "in.txt:3: a release while the pointer is up"},
    };
    for (const auto& row : rows) {
        const auto script = ReadInputScript(row.text, "in.txt", 540, 960);
        ASSERT_FALSE(script.Ok()) << row.text << ": a refused file gives no events";
        EXPECT_EQ(script.Error(), row.error) << row.text;
    }
}

TEST(InputScript, AFileThatCannotBeReadIsNamed) {
    Testing::TempDir dir;
    const auto missing = LoadInputScript(dir.Path() / "none.txt", 540, 960);
    EXPECT_EQ(missing.Error(), (dir.Path() / "none.txt").string() + ": cannot be read: No such file or directory");
    const auto folder = LoadInputScript(dir.Path(), 540, 960);
    EXPECT_EQ(folder.Error(), dir.Path().string() + ": cannot be read: it is a folder");

    // A readable file is read whole, its lines numbered from its first.
    dir.Write("tap.txt", "0.5 press 55 55\n0.6 release 55 55\n0.7 release 55 55\n");
    const auto read = LoadInputScript(dir.Path() / "tap.txt", 540, 960);
    EXPECT_EQ(read.Error(), (dir.Path() / "tap.txt").string() + ":3: a release while the pointer is up");
}

TEST(InputScript, WrittenLinesReadBackAsTheSameEvents) {
    const std::vector<TimedPointerEvent> events{
        {0, Action::Move, {0, 0}},
        {1e-7, Action::Move, {1.0f / 3, 959.5f}},
        {1.0 / 120, Action::Press, {std::nextafter(540.0f, 0.0f), 0.1f}}, // the last float inside
        {0.1 + 0.2, Action::Release, {123.456f, 1e-3f}},
        {86400.25, Action::Press, {270, 700}},
    };
    std::string file;
    for (const auto& e : events) {
        file += FormatInputEvent(e) + "\n";
    }
    const auto back = ReadInputScript(file, "written", 540, 960);
    ASSERT_TRUE(back.Ok()) << file << back.Error();
    EXPECT_EQ(*back, events) << file;
    EXPECT_EQ(FormatInputEvent({0.5, Action::Press, {270, 700}}), "0.5 press 270 700");
    EXPECT_EQ(FormatInputEvent({0.6, Action::Release, {275.5f, 690}}), "0.6 release 275.5 690");
}

// The shipped example through the input layer, as `quillmere --headless --input` plays it: the
// headless runner's screen is the 540x960 window.
TEST(InputScript, TheShippedExampleTapsTheSettingsButton) {
    const auto script = LoadInputScript(QUILLMERE_SOURCE_ASSETS "/input/settings-tap.txt", 540, 960);
    ASSERT_TRUE(script.Ok()) << script.Error();
    ASSERT_FALSE(script->empty());
    Testing::GameWorld w;
    w.LoadScene(0);
    w.Scene().Extension<Platform::CameraSystem>().SetScreenSize({540, 960});
    auto& input = w.Engine().Extension<Platform::Input>();
    input.MakeSource<Platform::TimedInputSource>(w.Engine(), Platform::Vector2{540, 960}, *script);
    const auto clicks = [&] { return w.Engine().Extension<Platform::AudioSystem>().StartedCount("sounds/click.wav"); };

    w.StepSeconds(script->front().time);
    const int pulses = w.Engine().Extension<Platform::Haptics>().PulseCount(); // the settings panel's, at its start
    ASSERT_TRUE(input.GetMouseButtonDown(0)) << "the press lands in the frame that reaches its time";
    const auto button = w.Scene().Find("Canvas/Settings")->GetComponent<Platform::RectTransform>()->DrawnRect();
    EXPECT_TRUE(button.Contains(input.MousePosition()))
        << input.MousePosition().x << ", " << input.MousePosition().y << " is not on the button";
    w.StepUntil([&] { return input.GetMouseButtonUp(0); });
    EXPECT_GE(w.Engine().GetClock().time + 1e-5, script->back().time);
    EXPECT_EQ(clicks(), 1) << "a click on the release over the button";
    EXPECT_EQ(w.Engine().Extension<Platform::Haptics>().PulseCount(), pulses + 1);
    w.StepSeconds(1);
    EXPECT_EQ(clicks(), 1) << "one tap, one click";
}
