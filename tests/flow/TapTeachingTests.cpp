// The first-time tap teaching on the shipped road: shown from the landing of a save without its mark
// (a new one, or one from before the teaching), never taking a tap from the steering, and remembered
// once it has run.
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/Text.h"

#include "data/TapHintMark.h"
#include "effects/TapHintFX.h"
#include "flow/TapTeachingPresenter.h"
#include "player/Rotation.h"
#include "support/LevelRoad.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

using namespace Platform;
using Quillmere::MainMenu::Data::TapHintMark;
using Quillmere::MainMenu::Presentation::TapHintFX;
using Quillmere::Presenters::TapTeachingPresenter;

namespace {
using Road = Testing::LevelRoad;
constexpr const char* MarkKey = TapHintMark::TapHintShownKey;

void Store(const std::filesystem::path& data, const std::map<std::string, int32_t>& values) {
    PlayerPrefs prefs(data);
    for (const auto& [key, value] : values) {
        prefs.SetInt(key, value);
    }
    ASSERT_TRUE(prefs.Save());
}
} // namespace

// A new save and a save from before the teaching both get it from the landing; one with the mark does not.
TEST(TapTeaching, ShowsFromTheLandingOnASaveWithoutItsMark) {
    struct Case {
        const char* what;
        std::map<std::string, int32_t> saved;
        bool teaches;
    };
    const Case cases[] = {
        {"a new save", {}, true},
        {"an older save", {{"Level", 5}, {"Money", 420}, {"Sounds", 1}, {"Vibrations", 0}, {"TooltipShown", 1}}, true},
        {"a save with the mark", {{"Level", 2}, {"Money", 180}, {MarkKey, 1}}, false},
    };
    for (const Case& c : cases) {
        Testing::TempDir data;
        if (!c.saved.empty()) {
            Store(data.Path(), c.saved);
        }
        Road r(data.Path());
        auto& hint = r.One<TapHintFX>();
        r.Step();
        EXPECT_FALSE(hint.IsShown()) << c.what << ": not before the landing";
        ASSERT_TRUE(r.StartAndLand()) << c.what;
        r.StepSeconds(0.5);
        EXPECT_EQ(hint.IsShown(), c.teaches) << c.what;
        EXPECT_EQ(r.One<TapTeachingPresenter>().Teaching(), c.teaches) << c.what;
        EXPECT_NEAR(hint.Visibility(), c.teaches ? 1.0f : 0.0f, 1e-6f) << c.what;
        EXPECT_NEAR(r.TextAlpha("Canvas/TapHint/Caption"), c.teaches ? 1.0f : 0.0f, 1e-6f) << c.what;
        EXPECT_EQ(r.Text("Canvas/TapHint/Caption"), "Tap to turn around");
        EXPECT_EQ(r.World().Prefs().GetInt("Level"), c.saved.count("Level") ? c.saved.at("Level") : 1)
            << c.what << ": nothing else of the save changes";
    }
}

// Every tap steers as it would without the teaching, the tap hint goes after three reversals, the
// ring's warning comes up the first time the orbiting barber nears it, and the mark is written once
// the teaching is over; the next run on the same save teaches nothing.
TEST(TapTeaching, TeachesOnceWithoutTakingATapAndItsMarkIsSaved) {
    Testing::TempDir data;
    {
        bool warned = false;
        bool zoneKept = true;
        TapTeachingPresenter* seen = nullptr;
        Road::Settings settings;
        settings.data = data.Path();
        settings.afterFrame = [&](Road& road) {
            if (seen == nullptr) {
                seen = &road.One<TapTeachingPresenter>();
            }
            warned = warned || (seen->RingHintShown() && road.TextAlpha("Canvas/RingHint") > 0.9f);
            if (seen->RingHintShown()) {
                // The warning takes the caption's place; the zone where the saving tap goes stays.
                auto& hint = road.One<TapHintFX>();
                zoneKept = zoneKept && hint.ZoneShown() && !hint.IsShown();
            }
        };
        Road r(settings);
        ASSERT_TRUE(r.StartAndLand());
        auto& teaching = r.One<TapTeachingPresenter>();
        auto& hint = r.One<TapHintFX>();
        auto& orbit = r.Orbit();
        for (int tap = 1; tap <= 3; ++tap) {
            r.StepSeconds(0.25);
            EXPECT_TRUE(hint.IsShown()) << "tap " << tap;
            const auto before = orbit.Direction();
            // In the hint's zone, on its hand: still the steering's.
            r.Tap(r.UiCentre("Canvas/TapHint/Hand"));
            EXPECT_NE(orbit.Direction(), before) << "tap " << tap << " steered";
            EXPECT_EQ(teaching.Reversals(), tap);
        }
        r.StepSeconds(0.5);
        EXPECT_FALSE(hint.IsShown()) << "three reversals made";
        EXPECT_FALSE(teaching.Done()) << "the ring is still to come";
        EXPECT_FALSE(r.World().Prefs().HasKey(MarkKey));

        // The bot shaves the face; near the ring on its way, the warning comes up.
        ASSERT_EQ(r.ShaveEverything(), "");
        EXPECT_TRUE(warned);
        EXPECT_TRUE(zoneKept);
        EXPECT_FALSE(r.One<TapHintFX>().ZoneShown()) << "over with the teaching";
        EXPECT_TRUE(teaching.Done());
        EXPECT_EQ(r.World().Prefs().GetInt(MarkKey), 1);
        EXPECT_EQ(r.TextAlpha("Canvas/RingHint"), 0) << "nothing of it stays after the win";
        EXPECT_EQ(PlayerPrefs(data.Path()).GetInt(MarkKey), 1) << "saved with the win's save";
    }
    Road again(data.Path());
    ASSERT_TRUE(again.StartAndLand());
    again.StepSeconds(0.5);
    EXPECT_FALSE(again.One<TapHintFX>().IsShown());
    EXPECT_FALSE(again.One<TapTeachingPresenter>().Teaching());
}
