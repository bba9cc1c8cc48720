#include "data/DataSourcePlayerPrefs.h"
#include "data/Levels.h"
#include "data/Money.h"
#include "data/Sounds.h"
#include "data/Vibrations.h"
#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/prefs/PlayerPrefs.h"
#include "support/GameWorld.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>
#include <vector>

using Quillmere::Data::KeyValueDataSource;
using Quillmere::MainMenu::Economy::Money;
using Quillmere::MainMenu::Monsters::Levels;
using Quillmere::MainMenu::SoundsAndVibrations::Sounds;
using Quillmere::MainMenu::SoundsAndVibrations::Vibrations;

namespace {

// A store that lives only in memory, to show which store a model touches.
class MemoryStore final : public KeyValueDataSource {
public:
    int32_t GetInt(const std::string& key) override { return values.count(key) ? values[key] : 0; }
    void SetInt(const std::string& key, int32_t value) override { values[key] = value; }
    bool GetBool(const std::string& key) override { return GetInt(key) == 1; }
    void SetBool(const std::string& key, bool value) override { values[key] = value ? 1 : 0; }
    bool HasKey(const std::string& key) override { return values.count(key) != 0; }
    std::map<std::string, int32_t> values;
};

using W = Testing::GameWorld;

// The game's store over the world's preferences.
std::shared_ptr<KeyValueDataSource> PrefsStore(W& w) { return KeyValueDataSource::DataSourcePlayerPrefs(w.Prefs()); }

// The log the game's components hand the switches: the engine's, which the world captures.
Platform::Log& EngineLog(W& w) { return w.Engine().GetLog(); }

// What is on disk right now, read by a second store over the same folder.
int32_t OnDisk(const Testing::GameWorld& w, const std::string& key) {
    Platform::PlayerPrefs fresh(w.DataDirectory());
    return fresh.HasKey(key) ? fresh.GetInt(key) : -999;
}

} // namespace

TEST(DataSourcePlayerPrefs, WritesAreSavedAtOnceAndBooleansAreOnlyOne) {
    Testing::GameWorld w;
    auto store = PrefsStore(w);
    store->SetInt("Money", 250);
    EXPECT_EQ(OnDisk(w, "Money"), 250);
    store->SetBool("Flag", true);
    EXPECT_EQ(OnDisk(w, "Flag"), 1);
    store->SetBool("Flag", false);
    EXPECT_EQ(OnDisk(w, "Flag"), 0);

    struct Row {
        int32_t stored;
        bool reads;
    };
    for (const Row& row : {Row{1, true}, Row{0, false}, Row{2, false}, Row{-1, false}}) {
        store->SetInt("Flag", row.stored);
        EXPECT_EQ(store->GetBool("Flag"), row.reads) << row.stored;
    }
    EXPECT_FALSE(store->GetBool("Missing"));
    EXPECT_EQ(store->GetInt("Missing"), 0);
    EXPECT_FALSE(store->HasKey("Missing"));
}

TEST(DataSourcePlayerPrefs, EveryReadIsANewObjectOverTheSameValues) {
    Testing::GameWorld w;
    auto a = PrefsStore(w);
    auto b = PrefsStore(w);
    EXPECT_NE(a.get(), b.get());
    a->SetInt("Level", 4);
    EXPECT_EQ(b->GetInt("Level"), 4);
}

TEST(Money, FirstBalanceIsStoredAndAddsGoStraightToTheStore) {
    Testing::GameWorld w;
    Money money(PrefsStore(w));
    EXPECT_EQ(money.Amount(), Money::StartMoneyAmount);
    EXPECT_EQ(OnDisk(w, "Money"), 100);

    money.Add(10);
    EXPECT_EQ(Money(PrefsStore(w)).Amount(), 110);
    EXPECT_EQ(OnDisk(w, "Money"), 110);
    money.Add(-300);
    EXPECT_EQ(money.Amount(), -190) << "no lower bound";

    // An existing balance is left alone by a later model.
    Money again(PrefsStore(w));
    EXPECT_EQ(again.Amount(), -190);
}

TEST(Money, AnExplicitStoreIsTheOnlyOneTouched) {
    Testing::GameWorld w;
    auto memory = std::make_shared<MemoryStore>();
    Money money(memory);
    money.Add(5);
    EXPECT_EQ(memory->values["Money"], 105);
    EXPECT_FALSE(w.Prefs().HasKey("Money"));
}

// The balance stops at either end of the 32-bit range instead of wrapping around to the other.
TEST(Money, TheBalanceStopsAtThe32BitLimits) {
    constexpr int32_t Top = std::numeric_limits<int32_t>::max();
    constexpr int32_t Bottom = std::numeric_limits<int32_t>::min();
    struct Row {
        int32_t balance;
        int32_t amount;
        int32_t expected;
    };
    for (const Row& r : std::vector<Row>{{Top, 70, Top},
                                         {Top - 5, 10, Top},
                                         {Top - 10, 10, Top},
                                         {Top, Bottom, -1},
                                         {Bottom, -1, Bottom},
                                         {Bottom + 3, -10, Bottom},
                                         {Bottom, Top, -1},
                                         {100, 50, 150}}) {
        SCOPED_TRACE(std::to_string(r.balance) + " + " + std::to_string(r.amount));
        auto memory = std::make_shared<MemoryStore>();
        memory->values["Money"] = r.balance;
        Money money(memory);
        money.Add(r.amount);
        EXPECT_EQ(money.Amount(), r.expected);
    }
}

// A save at the limit, as a player could bring it: the reward leaves the balance there, saved.
TEST(Money, ARewardOnAFullBalanceIsSavedAtTheLimit) {
    Testing::GameWorld w;
    w.Prefs().SetInt("Level", 3);
    w.Prefs().SetInt("Money", std::numeric_limits<int32_t>::max());
    Money money(PrefsStore(w));
    money.Add(68);
    EXPECT_EQ(OnDisk(w, "Money"), std::numeric_limits<int32_t>::max());
}

TEST(Levels, TheLastLevelNumberStaysTheLast) {
    Testing::GameWorld w;
    Levels levels(w.Prefs());
    w.Prefs().SetInt("Level", std::numeric_limits<int32_t>::max());
    levels.Increment();
    EXPECT_EQ(OnDisk(w, "Level"), std::numeric_limits<int32_t>::max());
}

TEST(Levels, CreatesLevelOneOnceThenCountsAndResets) {
    Testing::GameWorld w;
    Levels levels(w.Prefs());
    EXPECT_EQ(levels.GetLevel(), 1);
    EXPECT_EQ(OnDisk(w, "Level"), 1);

    w.Prefs().SetInt("Level", 7);
    levels.Increment();
    EXPECT_EQ(levels.GetLevel(), 8);
    EXPECT_EQ(OnDisk(w, "Level"), 8);

    Levels existing(w.Prefs());
    EXPECT_EQ(existing.GetLevel(), 8) << "an existing level stays";

    levels.Reset();
    EXPECT_EQ(OnDisk(w, "Level"), 1);
}

// Sounds and Vibrations are the same rule under two keys with two pairs of log lines.
struct SwitchCase {
    const char* key;
    const char* disabledLine;
    const char* enabledLine;
    bool (*enabled)(Testing::GameWorld&);
    void (*initialize)(Testing::GameWorld&);
    void (*disable)(Testing::GameWorld&);
    void (*enable)(Testing::GameWorld&);
};
[[maybe_unused]] void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.key; }

class PersistedSwitchTest : public testing::TestWithParam<SwitchCase> {};

TEST_P(PersistedSwitchTest, InitializeEnableDisableAndTheStoredValueRule) {
    const SwitchCase& c = GetParam();
    Testing::GameWorld w;
    EXPECT_FALSE(c.enabled(w)) << "never initialised reads as off";
    EXPECT_FALSE(w.Prefs().HasKey(c.key)) << "constructing touches nothing";

    c.initialize(w);
    EXPECT_TRUE(c.enabled(w));
    EXPECT_EQ(OnDisk(w, c.key), 1);

    c.disable(w);
    EXPECT_FALSE(c.enabled(w)) << "a fresh model sees the change";
    EXPECT_EQ(OnDisk(w, c.key), 0);
    EXPECT_EQ(w.Log().Count(c.disabledLine), 1);

    c.initialize(w);
    EXPECT_FALSE(c.enabled(w)) << "an existing off stays off";

    c.enable(w);
    EXPECT_TRUE(c.enabled(w));
    EXPECT_EQ(w.Log().Count(c.enabledLine), 1);

    w.Prefs().SetInt(c.key, 2);
    c.initialize(w);
    EXPECT_FALSE(c.enabled(w)) << "2 is not on";
    EXPECT_EQ(w.Prefs().GetInt(c.key), 2) << "initialise does not repair an existing value";
}

INSTANTIATE_TEST_SUITE_P(
    Switches, PersistedSwitchTest,
    testing::Values(SwitchCase{"Sounds", "[Sounds] Sounds disabled", "[Sounds] Sounds enabled",
                               [](W& w) { return Sounds(PrefsStore(w), EngineLog(w)).Enabled(); },
                               [](W& w) { Sounds(PrefsStore(w), EngineLog(w)).Initialize(); },
                               [](W& w) { Sounds(PrefsStore(w), EngineLog(w)).Disable(); },
                               [](W& w) { Sounds(PrefsStore(w), EngineLog(w)).Enable(); }},
                    SwitchCase{"Vibrations", "[Vibrations] Vibrations disabled", "[Vibrations] Vibrations enabled",
                               [](W& w) { return Vibrations(PrefsStore(w), EngineLog(w)).Enabled(); },
                               [](W& w) { Vibrations(PrefsStore(w), EngineLog(w)).Initialize(); },
                               [](W& w) { Vibrations(PrefsStore(w), EngineLog(w)).Disable(); },
                               [](W& w) { Vibrations(PrefsStore(w), EngineLog(w)).Enable(); }}),
    [](const testing::TestParamInfo<SwitchCase>& p) { return std::string(p.param.key); });

TEST(Sounds, AnExplicitStoreIsTheOnlyOneTouched) {
    Testing::GameWorld w;
    auto memory = std::make_shared<MemoryStore>();
    Sounds sounds(memory, EngineLog(w));
    sounds.Initialize();
    EXPECT_TRUE(sounds.Enabled());
    EXPECT_EQ(memory->values["Sounds"], 1);
    EXPECT_FALSE(w.Prefs().HasKey("Sounds"));
    EXPECT_FALSE(Sounds(PrefsStore(w), EngineLog(w)).Enabled());
}

TEST(PersistedModels, ANullStoreIsRefusedWhenTheModelIsMade) {
    Testing::GameWorld w;
    EXPECT_THROW(Money(nullptr), Platform::InvalidOperationError);
    EXPECT_THROW(Sounds(nullptr, EngineLog(w)), Platform::InvalidOperationError);
    EXPECT_THROW(Vibrations(nullptr, EngineLog(w)), Platform::InvalidOperationError);
}

TEST(DataSourcePlayerPrefs, AMarkWrittenWithoutSaveBecomesDurableWithTheNextSavedWrite) {
    Testing::GameWorld w;
    // The perfume hint's mark asks for no save of its own.
    w.Prefs().SetInt("TooltipShown", 1);
    EXPECT_TRUE(w.Prefs().HasKey("TooltipShown"));
    EXPECT_EQ(OnDisk(w, "TooltipShown"), -999);

    PrefsStore(w)->SetInt("Money", 120);
    EXPECT_EQ(OnDisk(w, "TooltipShown"), 1);
    EXPECT_EQ(OnDisk(w, "Money"), 120);
}

// A first run as the game makes it: every model writes its default as the shipped scene wakes and
// starts, and the file is written once for all of them, at the end of the first frame, with its
// two flushes. A real change is still saved at once.
TEST(PersistedModels, AFirstRunOfTheShippedSceneSavesItsDefaultsOnce) {
    Testing::TestWorld::Options options;
    options.coalesceSoonSaves = true;
    Testing::GameWorld w(options);
    int syncs = 0;
    w.Prefs().SetSyncFunctionForTests([&syncs](int) {
        ++syncs;
        return 0;
    });
    w.LoadScene(0);
    EXPECT_EQ(syncs, 0) << "nothing saved while the scene wakes";
    EXPECT_TRUE(w.Prefs().HasDeferredSave());
    w.Step();
    EXPECT_EQ(syncs, 2) << "one save: the file, then the folder";
    EXPECT_FALSE(w.Prefs().HasDeferredSave());
    for (const auto& [key, value] : {std::pair{"Level", 1}, std::pair{"Money", Money::StartMoneyAmount},
                                     std::pair{"Sounds", 1}, std::pair{"Vibrations", 1}}) {
        EXPECT_EQ(OnDisk(w, key), value) << key;
    }
    w.Step(10);
    EXPECT_EQ(syncs, 2) << "nothing changed, nothing saved";

    PrefsStore(w)->SetInt("Money", 120);
    EXPECT_EQ(syncs, 4);
    EXPECT_EQ(OnDisk(w, "Money"), 120);
}
