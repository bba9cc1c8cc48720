// The player's word that progress is not being kept, on the shipped scene: a data folder whose saves
// all fail (a folder stands where the temporary file must go), and one that mends.
#include "platform/prefs/PlayerPrefs.h"
#include "platform/ui/Image.h"

#include "effects/SaveTroubleNoticeFX.h"
#include "support/LevelRoad.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

using Quillmere::MainMenu::Presentation::SaveTroubleNoticeFX;
namespace fs = std::filesystem;

namespace {

constexpr const char* Caption = "Canvas/SaveNotice/Label";

float BackdropAlpha(Testing::LevelRoad& r) { return r.Get("Canvas/SaveNotice").GetComponent<Platform::Image>()->Color().a; }

// Steps `seconds` and tells the longest stretch of game time the caption was fully shown, and whether
// it was ever partly shown.
struct Seen {
    double fullySeconds = 0;
    bool anyShown = false;
};
Seen Watch(Testing::LevelRoad& r, double seconds) {
    Seen seen;
    double fullySince = -1;
    const double end = r.Now() + seconds;
    while (r.Now() < end) {
        r.Step();
        const float alpha = r.TextAlpha(Caption);
        seen.anyShown = seen.anyShown || alpha > 0;
        if (alpha >= 0.999f) {
            if (fullySince < 0) {
                fullySince = r.Now();
            }
            seen.fullySeconds = std::max(seen.fullySeconds, r.Now() - fullySince);
        } else {
            fullySince = -1;
        }
    }
    return seen;
}

} // namespace

TEST(SaveTroubleNotice, ToldOnceWhenSavesFailAndNeverOnAHealthyDisk) {
    Testing::TempDir data;
    fs::create_directories(data.Path() / "prefs.json.tmp"); // no save can write its temporary file
    Testing::LevelRoad r(data.Path());
    r.Step();
    EXPECT_FALSE(r.World().Prefs().ProgressKept());
    EXPECT_EQ(r.Text(Caption), "Progress can't be saved");

    const Seen first = Watch(r, 5);
    EXPECT_TRUE(first.anyShown);
    EXPECT_NEAR(first.fullySeconds, 3.0, 0.05) << "shown for its three seconds";
    EXPECT_EQ(r.TextAlpha(Caption), 0.0f) << "and faded out";
    EXPECT_EQ(BackdropAlpha(r), 0.0f);

    // More failed saves, minutes later: not told again.
    r.World().Prefs().SetInt("Money", 130);
    EXPECT_FALSE(r.World().Prefs().Save());
    EXPECT_FALSE(Watch(r, 2).anyShown);

    // The disk mends and a save goes through; when saving breaks again, the player hears of it again.
    fs::remove(data.Path() / "prefs.json.tmp");
    ASSERT_TRUE(r.World().Prefs().Save());
    EXPECT_FALSE(Watch(r, 1).anyShown);
    fs::create_directories(data.Path() / "prefs.json.tmp");
    r.World().Prefs().SetInt("Money", 140);
    EXPECT_FALSE(r.World().Prefs().Save());
    EXPECT_TRUE(Watch(r, 1).anyShown);
}

TEST(SaveTroubleNotice, NothingShowsWhileSavesGoThrough) {
    Testing::LevelRoad r;
    const Seen seen = Watch(r, 4);
    EXPECT_FALSE(seen.anyShown);
    EXPECT_EQ(BackdropAlpha(r), 0.0f);
    EXPECT_TRUE(r.World().Prefs().ProgressKept());
}
