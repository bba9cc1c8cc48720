// The tap teaching's mark: the key's presence, saved when marked.
#include "platform/prefs/PlayerPrefs.h"

#include "data/TapHintMark.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using Platform::PlayerPrefs;
using Quillmere::MainMenu::Data::TapHintMark;

namespace {
// Taken from the class, so the test's direct writes and the mark use the same key.
constexpr const char* Key = TapHintMark::TapHintShownKey;
} // namespace

TEST(TapHintMark, OnlyTheKeysPresenceCountsAndMarkingSavesAtOnce) {
    Testing::TempDir data;
    PlayerPrefs prefs(data.Path());
    TapHintMark mark(prefs);
    EXPECT_FALSE(mark.Shown());
    prefs.SetInt(Key, 0);
    EXPECT_TRUE(mark.Shown()) << "any value: the key is there";
    // Removes the 0 written above, so that Mark starts from an absent key and the 1 below is its
    // own.
    prefs.DeleteKey(Key);
    mark.Mark();
    EXPECT_TRUE(mark.Shown());
    EXPECT_EQ(prefs.GetInt(Key), 1);
    // A second object over the same folder sees only what was saved.
    EXPECT_EQ(PlayerPrefs(data.Path()).GetInt(Key), 1) << "durable without another write";
}
