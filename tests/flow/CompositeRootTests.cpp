/*
 * Loads the game's first scene and checks what start-up writes to the preferences, reports to the
 * publisher and logs. Loading and the first step are kept apart, because the switches are set on
 * creation and the level on start. The cases are a first run, a run over stored values and a
 * reload within one world.
 */
#include "platform/core/Engine.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/scene/SceneManager.h"
#include "publisher/PublisherServices.h"
#include "support/GameWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

using Quillmere::Publisher::PublisherServices;

namespace {
// Searches the current scene at each call, so after a reload it yields the new scene's component
// and not the old one.
PublisherServices& Publisher(Testing::GameWorld& w) {
    auto all = w.Scene().FindComponents<PublisherServices>();
    EXPECT_EQ(all.size(), 1u);
    return *all.front();
}
} // namespace

TEST(CompositeRoot, FirstRunPreparesSwitchesOnCreationAndLevelOnStart) {
    Testing::GameWorld w;
    w.LoadScene(0);
    // Created, not yet started: the switches exist, the level does not.
    EXPECT_EQ(w.Prefs().GetInt("Sounds"), 1);
    EXPECT_EQ(w.Prefs().GetInt("Vibrations"), 1);
    EXPECT_FALSE(w.Prefs().HasKey("Level"));
    EXPECT_EQ(w.Engine().GetClock().targetFrameRate, 120);
    EXPECT_TRUE(Publisher(w).Notices().empty());

    w.Step(1);
    EXPECT_EQ(w.Prefs().GetInt("Level"), 1);
    EXPECT_FALSE(w.Prefs().HasKey("TooltipShown"));
    const auto& notices = Publisher(w).Notices();
    // Both entries are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].kind, PublisherServices::Notice::Kind::AnalyticsStarted);
    EXPECT_EQ(notices[1].kind, PublisherServices::Notice::Kind::GameStarted);
    EXPECT_EQ(notices[1].level, 1);

    const auto lines = w.Log().Messages();
    const auto analytics = std::find(lines.begin(), lines.end(), "[Publisher] Analytics started");
    const auto game = std::find(lines.begin(), lines.end(), "[Publisher] Game started, level 1");
    ASSERT_NE(analytics, lines.end());
    ASSERT_NE(game, lines.end());
    EXPECT_LT(analytics, game) << "the analytics notice goes out before the wiring";

    // Everything that was written is on disk already.
    Platform::PlayerPrefs disk(w.DataDirectory());
    // A second store opened on the same directory sees what was saved, not what the running world
    // merely holds in memory.
    EXPECT_EQ(disk.GetInt("Level"), 1);
    EXPECT_EQ(disk.GetInt("Sounds"), 1);
    EXPECT_EQ(disk.GetInt("Vibrations"), 1);

    w.Step(10);
    EXPECT_EQ(Publisher(w).Notices().size(), 2u) << "wired once per scene load";
}

TEST(CompositeRoot, ALaterRunKeepsWhatWasStoredAndReportsItsLevel) {
    Testing::TempDir data;
    {
        // The block closes this store, after an explicit save, before the world opens the same
        // directory.
        Platform::PlayerPrefs prefs(data.Path());
        prefs.SetInt("Level", 25); // one past the last of the 24 levels
        prefs.SetInt("Sounds", 0);
        // A value other than 0 or 1 shows that a stored switch is kept as it is.
        prefs.SetInt("Vibrations", 2);
        ASSERT_TRUE(prefs.Save());
    }
    Testing::GameWorld::Options options;
    options.dataDirectory = data.Path();
    Testing::GameWorld w(options);
    w.LoadScene(0);
    w.Step(1);
    EXPECT_EQ(Publisher(w).Notices().back().level, 25);
    EXPECT_TRUE(w.Log().Contains("[Publisher] Game started, level 25"));
    EXPECT_EQ(w.Prefs().GetInt("Level"), 1) << "past the last monster: back to the first, after the notice";
    EXPECT_EQ(w.Prefs().GetInt("Sounds"), 0) << "an existing switch is never reset";
    EXPECT_EQ(w.Prefs().GetInt("Vibrations"), 2);
}

TEST(CompositeRoot, ASceneReloadWiresAgainOnTheSavedState) {
    Testing::GameWorld w;
    w.LoadScene(0);
    w.Step(1);
    w.Prefs().SetInt("Level", 2);
    ASSERT_TRUE(w.Prefs().Save());

    auto load = w.Engine().Scenes().LoadSceneAsync(0);
    // The load takes place over frames, so the world is stepped until it is done; one more step
    // then lets the new scene start.
    ASSERT_TRUE(w.StepUntil([&] { return load->IsDone(); }));
    ASSERT_FALSE(load->Failed()) << load->Error();
    w.Step(1);
    EXPECT_EQ(Publisher(w).Notices().size(), 2u) << "a fresh scene, a fresh publisher record";
    EXPECT_EQ(Publisher(w).Notices().back().level, 2);
    // The log belongs to the world and outlives the scene, so it holds one such line per load,
    // while the notices begin again.
    EXPECT_EQ(w.Log().Count("[Publisher] Analytics started"), 2);
}
