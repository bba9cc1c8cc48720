// The tap teaching's mark, kept as the perfume hint keeps its own.
#include "platform/prefs/PlayerPrefs.h"

#include "data/TapHintMark.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using Platform::PlayerPrefs;
using Quillmere::MainMenu::Data::TapHintMark;

namespace {
constexpr const char* Key = TapHintMark::TapHintShownKey;
} // namespace

TEST(TapHintMark, OnlyTheKeysPresenceCountsAndMarkingRequestsNoSave) {
    Testing::TempDir data;
    PlayerPrefs prefs(data.Path());
    TapHintMark mark(prefs);
    EXPECT_FALSE(mark.Shown());
    prefs.SetInt(Key, 0);
    EXPECT_TRUE(mark.Shown()) << "any value: the key is there";
    prefs.DeleteKey(Key);
    mark.Mark();
    EXPECT_TRUE(mark.Shown());
    EXPECT_EQ(prefs.GetInt(Key), 1);
    EXPECT_FALSE(PlayerPrefs(data.Path()).HasKey(Key)) << "durable with the next save";
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(PlayerPrefs(data.Path()).GetInt(Key), 1);
}
