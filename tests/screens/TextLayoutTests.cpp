// Every caption of the shipped scene in every shipped language, laid out on the phones, tablets and
// windows the game runs on: measured with the faces and shaping it is drawn with, each must stay
// inside its rect and keep off every other element shown at the same moment of the level. Screen
// rectangles only, no pixels.
#include "platform/backend-sdl/SdlSceneRenderer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Translations.h"

#include "effects/LevelLabelFX.h"
#include "effects/SettingsOpenCloseFX.h"
#include "support/GameWorld.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace Platform;
using Platform::Sdl::SceneRenderer;

namespace {

struct Shape {
    int width, height;
};
const Shape Shapes[] = {{540, 960}, {1170, 2532}, {960, 540}, {768, 1000}, {720, 1480}, {390, 844}};

// What shows together, by the level's moments. A caption may lie over its own ancestors (a label on
// its button, a panel's title on its window) and over the tap zone, which is a backdrop. The notice that
// saves fail may come at any moment of play.
struct Moment {
    const char* name;
    std::vector<const char*> shown;
};
const std::vector<Moment> Moments = {
    {"start",
     {"Canvas/SaveNotice", "Canvas/SaveNotice/Label", "Canvas/Settings", "Canvas/Level", "Canvas/Level/Label", "Canvas/Coins/Icon", "Canvas/Coins/Counter",
      "Canvas/Start"}},
    {"prompt",
     {"Canvas/SaveNotice", "Canvas/SaveNotice/Label", "Canvas/Settings", "Canvas/Level", "Canvas/Level/Label", "Canvas/Coins/Icon", "Canvas/Coins/Counter",
      "Canvas/TapToShave"}},
    {"teaching",
     {"Canvas/SaveNotice", "Canvas/SaveNotice/Label", "Canvas/Settings", "Canvas/Level", "Canvas/Level/Label", "Canvas/Coins/Icon", "Canvas/Coins/Counter",
      "Canvas/HairsLeft", "Canvas/TapHint/Hand", "Canvas/TapHint/Ripple", "Canvas/TapHint/Caption"}},
    {"ring warning",
     {"Canvas/SaveNotice", "Canvas/SaveNotice/Label", "Canvas/Settings", "Canvas/Level", "Canvas/Level/Label", "Canvas/Coins/Icon", "Canvas/Coins/Counter",
      "Canvas/HairsLeft", "Canvas/RingHint"}},
    {"game over",
     {"Canvas/SaveNotice", "Canvas/SaveNotice/Label", "Canvas/Settings", "Canvas/Level", "Canvas/Level/Label", "Canvas/Coins/Icon", "Canvas/Coins/Counter",
      "Canvas/GameOver", "Canvas/Retry"}},
    {"perfume",
     {"Canvas/SaveNotice", "Canvas/SaveNotice/Label", "Canvas/Coins/Icon", "Canvas/Coins/Counter",
      "Canvas/ChooseAPerfume"}},
    {"reward",
     {"Canvas/SaveNotice", "Canvas/SaveNotice/Label", "Canvas/Coins/Icon", "Canvas/Coins/Counter", "Canvas/Reward/Icon",
      "Canvas/Reward/Amount", "Canvas/Reward/LevelComplete", "Canvas/TapToGoNext"}},
    {"settings",
     {"Canvas/SettingsPanel/Window", "Canvas/SettingsPanel/Window/Title", "Canvas/SettingsPanel/Window/Sound",
      "Canvas/SettingsPanel/Window/Sound/Label", "Canvas/SettingsPanel/Window/Vibration",
      "Canvas/SettingsPanel/Window/Vibration/Label", "Canvas/SettingsPanel/Window/Version",
      "Canvas/SettingsPanel/Window/Close"}},
};

// The widest each caption gets: the largest balance the store holds, the two-digit level (in the
// language's own words).
std::map<std::string, std::string> Widest(const Translations& language) {
    return {{"Canvas/Coins/Counter", "2147483647"},
            {"Canvas/Level/Label",
             Quillmere::MainMenu::Presentation::LevelLabelFX::Format(language.Translate("Level {0}"), 24)}};
}

bool Within(const GameObject& inner, const GameObject& outer) {
    for (const Transform* t = &inner.GetTransform(); t != nullptr; t = t->Parent()) {
        if (&t->GetGameObject() == &outer) {
            return true;
        }
    }
    return false;
}

// Overlap of more than a pixel each way: touching edges are fine.
bool Overlap(const Bounds2D& a, const Bounds2D& b) {
    return std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x) > 1 &&
           std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y) > 1;
}

std::string Describe(const Bounds2D& b) {
    return "(" + std::to_string(int(b.min.x)) + "," + std::to_string(int(b.min.y)) + ")-(" +
           std::to_string(int(b.max.x)) + "," + std::to_string(int(b.max.y)) + ")";
}

} // namespace

class TextLayout : public testing::TestWithParam<std::string_view> {};

TEST_P(TextLayout, EveryCaptionFitsItsRectAndKeepsOffWhatShowsWithItOnEveryShape) {
    const Language* language = FindLanguage(GetParam());
    ASSERT_NE(language, nullptr);
    for (const Shape shape : Shapes) {
        const std::string where =
            std::string(language->code) + " " + std::to_string(shape.width) + "x" + std::to_string(shape.height);
        Testing::GameWorld w;
        std::string error;
        auto& translations = w.Engine().Extension<Translations>();
        ASSERT_TRUE(translations.Use(QUILLMERE_SOURCE_ASSETS, *language, error)) << error;
        const auto widest = Widest(translations);
        w.LoadScene(0);
        SceneRenderer image(shape.width, shape.height);
        image.Draw(w.Scene()); // the screen's shape reaches the UI
        w.Step(2);
        // The panel slides in from off the screen; laid out where it stands open.
        w.Scene()
            .Find("Canvas/SettingsPanel")
            ->GetComponent<Quillmere::MainMenu::SoundsAndVibrations::SettingsOpenCloseFX>()
            ->Show();
        w.StepSeconds(0.5);
        auto& captions = image.Captions();
        ASSERT_TRUE(captions.HasFont() && captions.Problem().empty()) << captions.Problem();
        ASSERT_EQ(captions.Faces().rightToLeft, language->rightToLeft);
        // The scene's captions read in the language (the counters are numbers in every one).
        if (language->code != "en") {
            const Text* prompt = w.Scene().Find("Canvas/TapToShave")->GetComponent<Text>();
            EXPECT_EQ(prompt->GetText(), translations.Translate("Tap to shave!"));
            EXPECT_NE(prompt->GetText(), "Tap to shave!") << where;
        }

        // Where each caption's lines stand, as the backend draws them (before any pop or fade).
        std::map<const GameObject*, Bounds2D> ink;
        std::set<std::string> texts;
        for (Text* text : w.Scene().FindComponents<Text>()) {
            GameObject& o = text->GetGameObject();
            const std::string path = o.Path();
            texts.insert(path);
            if (const auto longest = widest.find(path); longest != widest.end()) {
                text->SetText(longest->second);
            }
            const Bounds2D rect = o.GetComponent<RectTransform>()->ScreenRect();
            const int wrap = static_cast<int>(std::floor(rect.Size().x));
            const int pixels = text->BestFit()
                                   ? captions.FitSize(text->GetText(), text->FontPixels(), text->MinFontPixels(), wrap,
                                                      static_cast<int>(rect.Size().y))
                                   : text->FontPixels();
            const auto extent = captions.Measure(text->GetText(), pixels, wrap);
            const auto width = static_cast<float>(extent.width);
            const auto height = static_cast<float>(extent.height);
            const float left = text->Alignment() == TextAlignment::Left    ? rect.min.x
                               : text->Alignment() == TextAlignment::Right ? rect.max.x - width
                                                                           : rect.Center().x - width / 2;
            const Bounds2D box{{left, rect.Center().y - height / 2}, {left + width, rect.Center().y + height / 2}};
            ink[&o] = box;
            EXPECT_TRUE(box.min.x >= rect.min.x - 1 && box.max.x <= rect.max.x + 1 && box.min.y >= rect.min.y - 1 &&
                        box.max.y <= rect.max.y + 1)
                << where << ": '" << text->GetText() << "' of " << path << " at " << pixels << " px takes "
                << Describe(box) << ", out of its rect " << Describe(rect);
            const Bounds2D screen{{0, 0}, {static_cast<float>(shape.width), static_cast<float>(shape.height)}};
            EXPECT_TRUE(screen.Contains(box.min) && screen.Contains(box.max))
                << where << ": " << path << " off the screen";
            if (path == "Canvas/Coins/Counter") {
                EXPECT_LT(pixels, text->FontPixels()) << where << ": ten digits shrink the counter";
            }
        }

        std::set<std::string> placed;
        for (const Moment& moment : Moments) {
            for (const char* a : moment.shown) {
                const GameObject* textObject = w.Scene().Find(a);
                ASSERT_NE(textObject, nullptr) << a;
                if (ink.count(textObject) == 0) {
                    continue;
                }
                placed.insert(a);
                for (const char* b : moment.shown) {
                    const GameObject* other = w.Scene().Find(b);
                    ASSERT_NE(other, nullptr) << b;
                    if (other == textObject || Within(*textObject, *other) || Within(*other, *textObject)) {
                        continue;
                    }
                    const Bounds2D theirs =
                        ink.count(other) ? ink[other] : other->GetComponent<RectTransform>()->ScreenRect();
                    EXPECT_FALSE(Overlap(ink[textObject], theirs))
                        << where << ", " << moment.name << ": " << a << " " << Describe(ink[textObject])
                        << " runs over " << b << " " << Describe(theirs);
                }
            }
        }
        for (const std::string& text : texts) {
            EXPECT_TRUE(placed.count(text)) << text << " shows at no moment the test knows";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TextLayout, testing::ValuesIn([] {
                             std::vector<std::string_view> codes;
                             for (const Language& l : ShippedLanguages()) {
                                 codes.push_back(l.code);
                             }
                             return codes;
                         }()),
                         [](const testing::TestParamInfo<std::string_view>& shown) { return std::string(shown.param); });
