#include "platform/audio/AudioSystem.h"
#include "platform/backend-sdl/SdlSceneRenderer.h"
#include "platform/cameras/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/haptics/Haptics.h"
#include "platform/input/Input.h"
#include "platform/input/InputSource.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/RectTransform.h"

#include "support/GameWorld.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Platform;
using Platform::Sdl::Rgba;
using Platform::Sdl::SceneRenderer;

namespace {

struct Shape {
    int width, height;
};

} // namespace

// The level scene as shipped, on a phone, a tall phone and a landscape desktop window: the monster's
// face, both barbers and the UI are drawn, all inside the picture, with no missing art.
TEST(ShippedScene, DrawsTheFaceTheBarbersAndTheUiOnEveryScreenShape) {
    for (const Shape shape : std::vector<Shape>{{540, 960}, {540, 1170}, {1280, 720}}) {
        const std::string where = std::to_string(shape.width) + "x" + std::to_string(shape.height);
        Testing::GameWorld w;
        w.LoadScene(0);
        SceneRenderer image(shape.width, shape.height);
        image.Draw(w.Scene()); // the screen's shape reaches the cameras and the UI
        w.Step(2);
        image.Draw(w.Scene());
        EXPECT_TRUE(w.Log().Warnings().empty()) << where << ": " << w.Log().Warnings().front();

        const Camera& camera = *Camera::Main(w.Scene());
        const auto pixel = [&](Vector3 world) {
            const Vector3 s = camera.WorldToScreenPoint(world);
            return image.PixelAt(static_cast<int>(s.x), shape.height - 1 - static_cast<int>(s.y));
        };
        const Bounds2D view = camera.ViewRect();
        for (const char* path : {"Monster/Face", "Barbers/Left", "Barbers/Right"}) {
            const auto* sprite = w.Scene().Find(path)->GetComponent<SpriteRenderer>();
            const Bounds2D b = sprite->WorldBounds();
            EXPECT_TRUE(view.Contains(b.min) && view.Contains(b.max))
                << where << ": " << path << " is cut off";
        }
        // The face is teal at its middle, above the nose.
        const Rgba skin =
            pixel(w.Scene().Find("Monster/Face")->GetTransform().Position() + Vector3{0, 0.3f, 0});
        EXPECT_GT(int(skin.g), int(skin.r) + 60) << where;
        EXPECT_GT(int(skin.b), int(skin.r) + 60) << where;

        // The coin counter's digits are dark on the light wall.
        const Bounds2D counter =
            w.Scene().Find("Canvas/Coins/Counter")->GetComponent<RectTransform>()->DrawnRect();
        int dark = 0;
        for (int y = static_cast<int>(counter.min.y); y < static_cast<int>(counter.max.y); ++y) {
            for (int x = static_cast<int>(counter.min.x); x < static_cast<int>(counter.max.x); ++x) {
                const Rgba p = image.PixelAt(x, shape.height - 1 - y);
                dark += p.r < 120 && p.g < 90 ? 1 : 0;
            }
        }
        EXPECT_GT(dark, 50) << where << ": no digits drawn";
    }
}

TEST(ShippedScene, TheSettingsButtonAnswersATapWithAClickAndAPulse) {
    Testing::GameWorld w;
    w.LoadScene(0);
    auto& input = w.Engine().Extension<Input>().MakeSource<ScriptedInputSource>();
    w.Step();
    const Vector2 button =
        w.Scene().Find("Canvas/Settings")->GetComponent<RectTransform>()->DrawnRect().Center();
    input.Press(button);
    w.Step();
    EXPECT_EQ(w.Engine().Extension<AudioSystem>().StartedCount("sounds/click.wav"), 0) << "not on the press";
    input.Release();
    w.Step();
    EXPECT_EQ(w.Engine().Extension<AudioSystem>().StartedCount("sounds/click.wav"), 1);
    EXPECT_EQ(w.Engine().Extension<Haptics>().PulseCount(), 1);

    input.Press({button.x, 100}); // the play area: nothing there answers yet
    w.Step();
    input.Release();
    w.Step();
    EXPECT_EQ(w.Engine().Extension<AudioSystem>().StartedCount("sounds/click.wav"), 1);
}
