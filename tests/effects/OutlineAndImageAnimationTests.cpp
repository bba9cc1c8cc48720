/*
 * Runs line blinking and sprite animation in a scene loaded from a temporary project and checks
 * what the components show after chosen frames. The blinking tests compare line alpha with the
 * absolute sine of the engine's unscaled time, and cover starting, stopping and misuse. The
 * animation tests count frames rather than seconds and recognise a sprite by its file name.
 * Objects are looked up by path at each call, which also lets a test see that one has been
 * destroyed.
 */
#include "effects/LineRendererBlinking.h"
#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/render/LineRenderer.h"
#include "platform/ui/Image.h"
#include "support/GameWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using Quillmere::Core::Presentation::Line::LineRendererBlinking;

namespace {

// The first raw string ends just after the opening quote of the fill attribute and the second
// begins with the closing one, so the colour lands between them.
std::string Svg(const char* color) {
    return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill=")") +
           color + R"("/></svg>)";
}

class EffectsScene : public testing::Test {
protected:
    EffectsScene() {
        _assets.Write("project.json", R"({"scenes": ["scenes/Effects.json"]})");
        // The four pictures look alike; the tests tell them apart by file name alone.
        for (const char* name : {"a", "b", "c", "start"}) {
            _assets.Write(std::string("art/") + name + ".svg", Svg("#808080"));
        }
        _assets.Write("scenes/Effects.json", R"({"objects": [
            {"name": "Outline", "components": [
                {"type": "LineRenderer", "_positions": [[0, 0], [1, 0]]},
                {"type": "LineRenderersGroup"},
                {"type": "LineRendererBlinking", "_group": "Outline"}],
             "children": [
                {"name": "Shown", "components": [{"type": "LineRenderer", "_positions": [[0, 1], [1, 1]]}]},
                {"name": "Hidden", "active": false, "components": [{"type": "LineRenderer", "_positions": [[0, 2], [1, 2]]}]}]},
            {"name": "Once", "components": [{"type": "Image", "_sprite": "art/start.svg"},
                {"type": "ImageAnimation", "sprites": ["art/a.svg", "art/b.svg", "art/c.svg"], "loop": false}]},
            {"name": "Gone", "components": [{"type": "Image"},
                {"type": "ImageAnimation", "sprites": ["art/a.svg", "art/b.svg", "art/c.svg"], "destroyOnEnd": true}]},
            {"name": "Fast", "components": [{"type": "Image"},
                {"type": "ImageAnimation", "sprites": ["art/a.svg", "art/b.svg"], "spritePerFrame": 1}]},
            {"name": "Empty", "components": [{"type": "Image", "_sprite": "art/start.svg"},
                {"type": "ImageAnimation", "sprites": []}]}]})");
        Testing::GameWorld::Options options;
        options.assets = _assets.Path();
        _world = std::make_unique<Testing::GameWorld>(options);
        _world->LoadScene(0);
    }
    Platform::GameObject* Find(const char* path) { return _world->Scene().Find(path); }
    float Alpha(const char* path) { return Find(path)->GetComponent<Platform::LineRenderer>()->StartColor().a; }
    LineRendererBlinking& Blinking() { return *Find("Outline")->GetComponent<LineRendererBlinking>(); }
    // The file stem stands for the sprite, so art/a.svg reads as "a", and an Image without a
    // sprite gives "none". The object must still exist when this is called.
    std::string SpriteOf(const char* path) {
        const Platform::Sprite* s = Find(path)->GetComponent<Platform::Image>()->Sprite();
        return s == nullptr ? "none" : std::filesystem::path(s->path).stem().string();
    }

    Testing::TempDir _assets{"quillmere-effects"};
    std::unique_ptr<Testing::GameWorld> _world;
};

} // namespace

TEST_F(EffectsScene, OutlineBlinksOnTheUnscaledClockAndOnlyItsActiveLines) {
    _world->Step();
    EXPECT_EQ(Alpha("Outline"), 0.0f) << "invisible from the start";
    Blinking().StartBlinking();
    _world->Engine().SetTimeScale(0); // an advert holding the game still does not stop it
    for (int i = 0; i < 20; ++i) {
        _world->Step(1, 0.1f);
        // The phase comes from the engine's clock, not from the moment of StartBlinking, so the
        // expected value is worked out anew after each frame.
        const float expected = std::abs(std::sin(_world->Engine().GetClock().UnscaledTime()));
        EXPECT_NEAR(Alpha("Outline"), expected, 1e-4f);
        EXPECT_NEAR(Alpha("Outline/Shown"), expected, 1e-4f);
    }
    // Activated only after the blinking has run: its line keeps full alpha while the others pulse,
    // so waking a line later does not add it to the group.
    Find("Outline/Hidden")->SetActive(true);
    _world->Step(3, 0.1f);
    EXPECT_EQ(Alpha("Outline/Hidden"), 1.0f) << "left out when the group was collected";
}

TEST_F(EffectsScene, APulsePeaksAtHalfPiSecondsAndIsDarkAtPi) {
    _world->Step(1, 0.25f);
    Blinking().StartBlinking();
    const float halfPi = 1.5707963f;
    // The step is the gap left to pi/2 on the clock. A phase counted from StartBlinking would be
    // 0.25 s behind and give about 0.97, outside the tolerance.
    _world->Step(1, halfPi - _world->Engine().GetClock().UnscaledTime());
    EXPECT_NEAR(Alpha("Outline"), 1.0f, 1e-4f);
    _world->Step(1, halfPi);
    EXPECT_NEAR(Alpha("Outline"), 0.0f, 1e-4f);
}

TEST_F(EffectsScene, DoubleStartsAndStopsAreMisuse) {
    _world->Step();
    try {
        Blinking().Stop();
        // FAIL leaves the test at once; reaching it means that no exception came.
        FAIL();
    } catch (const Platform::InvalidOperationError& e) {
        EXPECT_STREQ(e.what(), "Already stopped");
    }
    Blinking().StartBlinking();
    try {
        Blinking().StartBlinking();
        FAIL();
    } catch (const Platform::InvalidOperationError& e) {
        EXPECT_STREQ(e.what(), "Already blinking");
    }
    // The refused second start leaves the first one running.
    EXPECT_TRUE(Blinking().BlinkEnabled());
}

TEST_F(EffectsScene, StopFreezesTheAlphaThroughTheNextFrameThenClearsIt) {
    _world->Step();
    Blinking().StartBlinking();
    _world->Step(5, 0.1f);
    // Stopped from inside a frame, as the presenters do.
    bool stopNow = true;
    auto hook = _world->Engine().Hook(Platform::FrameStage::Update).Subscribe([&] {
        // The hook runs on later frames too, and a second Stop would throw, so the flag lets it
        // act once.
        if (stopNow) {
            stopNow = false;
            Blinking().Stop();
        }
    });
    _world->Step(1, 0.1f);
    const float frozen = Alpha("Outline");
    EXPECT_GT(frozen, 0.0f);
    _world->Step(1, 0.1f);
    EXPECT_EQ(Alpha("Outline"), 0.0f) << "cleared at the end of the frame after the one that stopped it";
    _world->Step(3, 0.1f);
    EXPECT_EQ(Alpha("Outline"), 0.0f);
}

// "Once" keeps its own sprite through frame 5, then takes a new one at frames 6, 12 and 18. It
// does not loop, so "c" is still there at frame 30 and no fourth change is recorded.
TEST_F(EffectsScene, ImagesStepEverySixFramesOnceOrInALoop) {
    std::vector<std::pair<int, std::string>> changes;
    std::string last = SpriteOf("Once");
    for (int frame = 1; frame <= 30; ++frame) {
        _world->Step();
        if (SpriteOf("Once") != last) {
            last = SpriteOf("Once");
            changes.emplace_back(frame, last);
        }
    }
    EXPECT_EQ(changes, (std::vector<std::pair<int, std::string>>{{6, "a"}, {12, "b"}, {18, "c"}}));
    EXPECT_EQ(Find("Gone"), nullptr) << "a looping animation that destroys on its end goes after one pass";
    EXPECT_EQ(SpriteOf("Empty"), "start") << "an empty list changes nothing";
}

// With two sprites and one frame for each, the third frame already wraps round to "a".
TEST_F(EffectsScene, OneSpritePerFrameChangesEveryFrame) {
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        _world->Step();
        seen.push_back(SpriteOf("Fast"));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "a", "b"}));
}
