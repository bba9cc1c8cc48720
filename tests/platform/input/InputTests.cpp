#include "platform/cameras/CameraSystem.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"

#include "support/TestWorld.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Platform;

namespace {

struct Fixture {
    Testing::TestWorld world;
    Input& input = world.Engine().Extension<Input>();
    ScriptedInputSource& script = input.MakeSource<ScriptedInputSource>();
};

// Records what a component sees of the primary button in its Update.
class ButtonProbe : public Component {
public:
    std::vector<bool> downs;
    std::vector<bool> helds;
    std::vector<bool> ups;

protected:
    void Update() override {
        auto& input = GetEngine().Extension<Input>();
        downs.push_back(input.GetMouseButtonDown(0));
        helds.push_back(input.GetMouseButton(0));
        ups.push_back(input.GetMouseButtonUp(0));
    }
};

TEST(Input, APressIsDownOnlyInItsFirstFrame) {
    Fixture f;
    f.world.Step();
    EXPECT_FALSE(f.input.GetMouseButtonDown(0));
    EXPECT_FALSE(f.input.GetMouseButton(0));

    f.script.Press({100, 200});
    EXPECT_FALSE(f.input.GetMouseButtonDown(0)) << "applied at the next frame, not at once";
    f.world.Step();
    EXPECT_TRUE(f.input.GetMouseButtonDown(0));
    EXPECT_TRUE(f.input.GetMouseButton(0));
    EXPECT_FALSE(f.input.GetMouseButtonUp(0));

    f.world.Step(3);
    EXPECT_FALSE(f.input.GetMouseButtonDown(0)) << "a held press is not down again";
    EXPECT_TRUE(f.input.GetMouseButton(0));
}

TEST(Input, ReleaseGivesOneUpFrame) {
    Fixture f;
    f.script.Press({10, 20});
    f.world.Step(2);
    f.script.Release();
    f.world.Step();
    EXPECT_TRUE(f.input.GetMouseButtonUp(0));
    EXPECT_FALSE(f.input.GetMouseButton(0));
    EXPECT_FALSE(f.input.GetMouseButtonDown(0));
    f.world.Step();
    EXPECT_FALSE(f.input.GetMouseButtonUp(0));
}

TEST(Input, PressingAgainWhileHeldIsNotANewPress) {
    Fixture f;
    f.script.Press({10, 20});
    f.world.Step();
    f.script.Press({30, 40});
    f.world.Step();
    EXPECT_FALSE(f.input.GetMouseButtonDown(0));
    EXPECT_TRUE(f.input.GetMouseButton(0));
    EXPECT_EQ(f.input.MousePosition(), (Vector2{30, 40}));
}

TEST(Input, ATapBetweenTwoFramesGivesBothEdgesAndCountsAsHeldInItsFrame) {
    Fixture f;
    f.script.Press({5, 5});
    f.script.Release();
    f.world.Step();
    EXPECT_TRUE(f.input.GetMouseButtonDown(0));
    EXPECT_TRUE(f.input.GetMouseButtonUp(0));
    EXPECT_TRUE(f.input.GetMouseButton(0)) << "held during the frame, if not at its end";
    EXPECT_FALSE(f.input.State().held[0]);
    f.world.Step();
    EXPECT_FALSE(f.input.GetMouseButton(0)) << "and only in that frame";
}

TEST(Input, ButtonsAreKeptApart) {
    Fixture f;
    f.script.Press({1, 1}, 1);
    f.world.Step();
    EXPECT_TRUE(f.input.GetMouseButtonDown(1));
    EXPECT_FALSE(f.input.GetMouseButtonDown(0));
    EXPECT_FALSE(f.input.GetMouseButton(0));
    EXPECT_FALSE(f.input.GetMouseButton(7)) << "an unknown button is never held";
    EXPECT_FALSE(f.input.GetMouseButton(-1));
}

TEST(Input, ComponentsSeeTheFramesStateInUpdate) {
    Fixture f;
    auto& probe = f.world.Scene().CreateObject("Probe").AddComponent<ButtonProbe>();
    f.world.Step();
    f.script.Press({50, 60});
    f.world.Step(2);
    f.script.Release();
    f.world.Step();
    EXPECT_EQ(probe.downs, (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(probe.helds, (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(probe.ups, (std::vector<bool>{false, false, false, true}));
}

TEST(Input, ATouchDrivesThePrimaryButton) {
    Fixture f;
    f.script.TouchBegin(7, {120, 300});
    f.world.Step();
    EXPECT_TRUE(f.input.GetMouseButtonDown(0));
    EXPECT_TRUE(f.input.GetMouseButton(0));
    EXPECT_EQ(f.input.MousePosition(), (Vector2{120, 300}));
    ASSERT_EQ(f.input.Touches().size(), 1u);
    EXPECT_EQ(f.input.Touches()[0].fingerId, 7);
    EXPECT_EQ(f.input.Touches()[0].phase, TouchPhase::Began);

    f.world.Step();
    EXPECT_FALSE(f.input.GetMouseButtonDown(0));
    EXPECT_TRUE(f.input.GetMouseButton(0)) << "a touch held is the button held";
    ASSERT_EQ(f.input.Touches().size(), 1u);
    EXPECT_EQ(f.input.Touches()[0].phase, TouchPhase::Stationary);

    f.script.TouchMove(7, {130, 310});
    f.world.Step();
    ASSERT_EQ(f.input.Touches().size(), 1u);
    EXPECT_EQ(f.input.Touches()[0].phase, TouchPhase::Moved);
    EXPECT_EQ(f.input.MousePosition(), (Vector2{130, 310}));

    f.script.TouchEnd(7, {131, 311});
    f.world.Step();
    EXPECT_TRUE(f.input.GetMouseButtonUp(0));
    EXPECT_FALSE(f.input.GetMouseButton(0));
    ASSERT_EQ(f.input.Touches().size(), 1u);
    EXPECT_EQ(f.input.Touches()[0].phase, TouchPhase::Ended);

    f.world.Step();
    EXPECT_TRUE(f.input.Touches().empty()) << "an ended touch is gone the frame after";
    EXPECT_FALSE(f.input.GetMouseButtonUp(0));
}

TEST(Input, OnlyTheFirstFingerDrivesTheButton) {
    Fixture f;
    f.script.TouchBegin(1, {10, 10});
    f.world.Step();
    f.script.TouchBegin(2, {400, 800});
    f.world.Step();
    EXPECT_FALSE(f.input.GetMouseButtonDown(0)) << "a second finger is no new press";
    EXPECT_EQ(f.input.Touches().size(), 2u);
    EXPECT_EQ(f.input.MousePosition(), (Vector2{10, 10}));

    f.script.TouchEnd(2, {400, 800});
    f.world.Step();
    EXPECT_TRUE(f.input.GetMouseButton(0)) << "the first finger is still down";
    EXPECT_FALSE(f.input.GetMouseButtonUp(0));

    f.script.TouchEnd(1, {10, 10});
    f.world.Step();
    EXPECT_TRUE(f.input.GetMouseButtonUp(0));
}

TEST(Input, PositionsKeepYUp) {
    Fixture f;
    f.script.MoveTo({20, 900});
    f.world.Step();
    EXPECT_EQ(f.input.MousePosition(), (Vector2{20, 900}));

    // A window 540x960 drawn at twice the pixels: the top-left window point is the top of the screen.
    const Vector2 top = WindowPointToScreen({0, 0}, {540, 960}, {1080, 1920});
    EXPECT_FLOAT_EQ(top.x, 0);
    EXPECT_FLOAT_EQ(top.y, 1920);
    const Vector2 nearBottom = WindowPointToScreen({270, 950}, {540, 960}, {1080, 1920});
    EXPECT_FLOAT_EQ(nearBottom.x, 540);
    EXPECT_FLOAT_EQ(nearBottom.y, 20);

    // Fingers arrive as 0..1 with y down.
    const Vector2 finger = NormalizedToScreen({0.25f, 0.75f}, {540, 960});
    EXPECT_FLOAT_EQ(finger.x, 135);
    EXPECT_FLOAT_EQ(finger.y, 240);
}

TEST(Input, RemovingTheSourceKeepsWhatIsHeld) {
    Testing::TestWorld world;
    auto& input = world.Engine().Extension<Input>();
    auto& script = input.MakeSource<ScriptedInputSource>();
    script.Press({1, 1});
    world.Step();
    ASSERT_TRUE(input.GetMouseButton(0));
    input.SetSource(nullptr);
    world.Step();
    EXPECT_FALSE(input.GetMouseButtonDown(0));
    EXPECT_TRUE(input.GetMouseButton(0)) << "held stays held until a source says otherwise";
}

} // namespace

// What the frames after each scripted step showed of the primary button ("d" down, "h" held, "u" up,
// "-" none), and where the pointer was.
namespace {
std::string Edges(const Input& input) {
    std::string s;
    s += input.GetMouseButtonDown(0) ? "d" : "";
    s += input.GetMouseButton(0) ? "h" : "";
    s += input.GetMouseButtonUp(0) ? "u" : "";
    return s.empty() ? "-" : s;
}
} // namespace

// Space and Enter are a tap of the pointer at the bottom's middle while down; Escape and M are keys
// only; a key's repeats and a second tap key change nothing; the mouse's own press is left alone.
TEST(Input, TapKeysPressThePointerAtTheBottomsMiddleAndOtherKeysDoNot) {
    using Step = std::function<void(ScriptedInputSource&)>;
    const auto down = [](Key k) { return Step([k](ScriptedInputSource& s) { s.KeyDown(k); }); };
    const auto up = [](Key k) { return Step([k](ScriptedInputSource& s) { s.KeyUp(k); }); };
    const auto tap = [](Key k) { return Step([k](ScriptedInputSource& s) { s.KeyDown(k); s.KeyUp(k); }); };
    const Step none = [](ScriptedInputSource&) {};
    const Step mouseDown = [](ScriptedInputSource& s) { s.Press({300, 700}); };
    const Step mouseUp = [](ScriptedInputSource& s) { s.Release(); };
    struct Row {
        const char* what;
        std::vector<Step> frames;
        std::vector<std::string> edges;
    };
    const std::vector<Row> rows{
        {"Space down and up in one frame: a quick tap", {tap(Key::Space), none}, {"dhu", "-"}},
        {"Enter held over frames: a held press", {down(Key::Enter), none, up(Key::Enter), none}, {"dh", "h", "u", "-"}},
        {"a repeat while held is no new press", {down(Key::Space), down(Key::Space), up(Key::Space)}, {"dh", "h", "u"}},
        {"Space and Enter together press once, release with the last",
         {down(Key::Space), down(Key::Enter), up(Key::Space), up(Key::Enter)},
         {"dh", "h", "h", "u"}},
        {"Escape and M leave the pointer alone", {tap(Key::Escape), tap(Key::M), down(Key::M)}, {"-", "-", "-"}},
        {"a key while the mouse holds the pointer neither presses nor lets go",
         {mouseDown, tap(Key::Space), none, mouseUp},
         {"dh", "h", "h", "u"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Fixture f;
        f.world.Scene().Extension<CameraSystem>().SetScreenSize({540, 960});
        f.world.Step();
        std::vector<std::string> seen;
        for (const Step& step : row.frames) {
            step(f.script);
            f.world.Step();
            seen.push_back(Edges(f.input));
        }
        EXPECT_EQ(seen, row.edges);
    }

    Fixture f;
    f.world.Scene().Extension<CameraSystem>().SetScreenSize({540, 960});
    f.world.Step();
    f.script.KeyDown(Key::Space);
    f.world.Step();
    EXPECT_EQ(f.input.MousePosition(), (Vector2{270, 48})) << "the middle of the bottom, a twentieth up";
    EXPECT_TRUE(f.input.GetKeyDown(Key::Space));
    EXPECT_TRUE(f.input.GetKey(Key::Space));
    f.world.Step();
    EXPECT_FALSE(f.input.GetKeyDown(Key::Space)) << "down in its first frame only";
    EXPECT_TRUE(f.input.GetKey(Key::Space));
    f.script.KeyUp(Key::Space);
    f.script.KeyDown(Key::Escape);
    f.world.Step();
    EXPECT_TRUE(f.input.GetKeyUp(Key::Space));
    EXPECT_FALSE(f.input.GetKey(Key::Space));
    EXPECT_TRUE(f.input.GetKeyDown(Key::Escape));
    EXPECT_FALSE(f.input.GetKeyDown(Key::M));
}
