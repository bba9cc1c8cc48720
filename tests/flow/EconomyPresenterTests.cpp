#include "flow/EconomyPresenter.h"
#include "goal/Hairs.h"
#include "goal/Shavable.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/prefs/PlayerPrefs.h"
#include "platform/scene/SceneFile.h"
#include "platform/ui/Text.h"
#include "player/Borders.h"
#include "player/Rotation.h"
#include "support/FaceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using Quillmere::Presenters::EconomyPresenter;
using Testing::FaceFixture;
using nlohmann::json;

namespace {

constexpr float Delta = 0.01f;
constexpr const char* CoinClip = "sounds/coin.wav";
constexpr const char* InsectClip = "sounds/chirp.wav";
constexpr const char* TotalClip = "sounds/coins_total.wav";

struct LevelSetup {
    // Insects first, then the ordinary hairs.
    int insects = 3;
    int plainHairs = 0;
    int32_t reward = 50;
    bool coinSound = true;
    bool soundOn = true;
    std::optional<int32_t> storedBalance; // none: a first run
    // As the composition root does it: before the goal starts, so the economy hears each drop first.
    bool wiredBeforeGoalStarts = true;
    // One piece under the whole orbit: every tap (0.3 s apart) loses.
    bool borders = false;
};

json EconomyObjects(const LevelSetup& s) {
    json objects = json::array();
    objects.push_back({{"name", "Counter"},
                       {"components",
                        {{{"type", "RectTransform"}},
                         {{"type", "Text"}, {"_text", "?"}},
                         {{"type", "CounterChangingFX"}, {"_counter", "Counter"}, {"_expansionTime", 0.2}, {"_expansionScale", 1.2}}}}});
    for (const auto& [name, clip] : {std::pair{"Coin", CoinClip}, std::pair{"Insect", InsectClip}, std::pair{"CoinsTotal", TotalClip}}) {
        objects.push_back({{"name", name}, {"components", {{{"type", "AudioSource"}, {"_clip", clip}}}}});
    }
    objects.push_back({{"name", "Economy"},
                       {"components",
                        {{{"type", "EconomyPresenter"},
                          {"_counter", "Counter"},
                          {"_changingCounter", "Counter"},
                          {"_rewardForCompletion", s.reward},
                          {"_moneyCollecting", "Coin"},
                          {"_insect", "Insect"},
                          {"_moneyCollectingLonger", "CoinsTotal"},
                          {"_enableCoinSound", s.coinSound}}}}});
    return objects;
}

// The face with its goal and borders, the counter, its pop effect, the three coin sounds and the
// presenter, wired as the composition root wires them.
class Level {
public:
    explicit Level(const LevelSetup& s) : _setup(s) {
        FaceFixture::Hairs hairs;
        for (int i = 0; i < s.insects + s.plainHairs; ++i) {
            // Far from the barbers: only the test cuts them.
            hairs.push_back({{-4.0f + 0.3f * static_cast<float>(i), 3.5f}, std::nullopt, i < s.insects});
        }
        FaceFixture::Pieces pieces;
        if (s.borders) {
            pieces.push_back({{0, 0}, {8, 8}});
        }
        Testing::FaceExtras extras;
        extras.objects = EconomyObjects(s);
        extras.sounds = {"coin.wav", "chirp.wav", "coins_total.wav"};
        extras.beforeStart = [this](FaceFixture& f) {
            f.World().Prefs().SetInt("Sounds", _setup.soundOn ? 1 : 0);
            if (_setup.storedBalance) {
                f.World().Prefs().SetInt("Money", *_setup.storedBalance);
            }
            if (_setup.wiredBeforeGoalStarts) {
                Wire(f);
            }
        };
        _face = std::make_unique<FaceFixture>(hairs, pieces, 90.0f, json::object(), extras);
        if (!s.wiredBeforeGoalStarts) {
            Wire(*_face);
        }
        _face->WireAndStart();
    }

    FaceFixture& Face() { return *_face; }
    EconomyPresenter& Economy() { return _face->Get<EconomyPresenter>("Economy"); }
    std::string Counter() { return _face->Get<Platform::Text>("Counter").GetText(); }
    int32_t Stored() { return _face->World().Prefs().GetInt("Money"); }
    int Started(const char* clip) { return Audio().StartedCount(clip); }
    int Stopped(const char* clip) { return Audio().StoppedCount(clip); }
    bool Popped() { return std::abs(_face->Scene().Find("Counter")->GetTransform().LocalScale().x - 1.2f) < 1e-6f; }
    double Now() { return _face->World().Engine().GetClock().time; }
    void Step(int frames = 1) { _face->World().Step(frames, Delta); }
    void StepSeconds(double seconds) { _face->World().StepSeconds(seconds, Delta); }

    // Cuts a hair; it drops 0.2 s later.
    void Cut(int hair) { _face->Hair(hair).Drop(); }
    // Cuts a hair and steps past its drop and an insect's wait.
    void Shave(int hair) {
        Cut(hair);
        StepSeconds(0.35);
    }
    // A tap that leaves a barber on the border piece.
    void Lose() {
        const int before = _face->World().Log().Count("[Rule:Borders] Player stepped on border. Game end detected");
        _face->Tap();
        // The orbit stops with the loss, so the pair never wanders onto the hairs.
        _face->Rotation().StopRotating();
        // As the loss flow does: the attempt is over for the goal too.
        _face->Goal().EndAttempt();
        ASSERT_EQ(_face->World().Log().Count("[Rule:Borders] Player stepped on border. Game end detected"), before + 1);
    }
    // The retry: every hair back for the next attempt, in the same scene.
    void Retry() {
        _face->Goal().Restore();
        Step();
    }

    // Steps until the counter changes; the values it showed with the time each appeared.
    std::vector<std::pair<int, double>> CounterChanges(double seconds) {
        std::vector<std::pair<int, double>> seen;
        std::string last = Counter();
        const double end = Now() + seconds;
        while (Now() < end) {
            Step();
            if (Counter() != last) {
                last = Counter();
                seen.emplace_back(std::stoi(last), Now());
            }
        }
        return seen;
    }

private:
    void Wire(FaceFixture& f) { f.Get<EconomyPresenter>("Economy").Construct(&f.Goal(), &f.Borders()); }
    Platform::AudioSystem& Audio() { return _face->World().Engine().Extension<Platform::AudioSystem>(); }

    LevelSetup _setup;
    std::unique_ptr<FaceFixture> _face;
};

std::vector<int> Values(const std::vector<std::pair<int, double>>& changes) {
    std::vector<int> values;
    for (const auto& change : changes) {
        values.push_back(change.first);
    }
    return values;
}

} // namespace

TEST(EconomyPresenter, TheCounterStartsFromTheStoredBalanceAndAFirstRunStoresAHundred) {
    const std::vector<std::pair<std::optional<int32_t>, int32_t>> rows = {{std::nullopt, 100}, {250, 250}, {-7, -7}, {0, 0}};
    for (const auto& [stored, shown] : rows) {
        SCOPED_TRACE(stored ? std::to_string(*stored) : "first run");
        LevelSetup s;
        s.storedBalance = stored;
        Level level(s);
        EXPECT_EQ(level.Counter(), std::to_string(shown));
        EXPECT_EQ(level.Stored(), shown);
    }
}

// An insect chirps when it drops and shows its 10 coins 0.1 s later with a pop and the coin sound; the
// balance waits for the win. Ordinary hairs are worth nothing.
TEST(EconomyPresenter, AnInsectShowsTenPendingCoinsATenthOfASecondAfterItDrops) {
    struct Row {
        bool soundOn;
        bool coinSound;
        int chirps;
        int coins;
    };
    for (const Row& row : {Row{true, true, 1, 1}, Row{true, false, 1, 0}, Row{false, true, 0, 0}}) {
        SCOPED_TRACE("sound " + std::to_string(row.soundOn) + ", coin sound " + std::to_string(row.coinSound));
        LevelSetup s;
        s.insects = 1;
        s.plainHairs = 2;
        s.soundOn = row.soundOn;
        s.coinSound = row.coinSound;
        Level level(s);
        double droppedAt = -1;
        auto heard = level.Face().Hair(0).SubscribeOnDrop([&](Shavable&) {
            droppedAt = level.Now();
            // The economy heard the drop first.
            EXPECT_EQ(level.Started(InsectClip), row.chirps);
            EXPECT_EQ(level.Counter(), "100");
        });
        level.Cut(0);
        const auto changes = level.CounterChanges(0.5);
        ASSERT_GT(droppedAt, 0);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].first, 110);
        EXPECT_NEAR(changes[0].second - droppedAt, 0.1, Delta + 1e-4);
        EXPECT_EQ(level.Started(CoinClip), row.coins);
        EXPECT_EQ(level.Started(InsectClip), row.chirps);
        EXPECT_EQ(level.Stored(), 100);

        level.Cut(1);
        level.Cut(2); // the last: a won level without another insect
        level.StepSeconds(0.5);
        EXPECT_EQ(level.Counter(), "110");
        EXPECT_EQ(level.Stored(), 110);
        EXPECT_EQ(level.Started(InsectClip), row.chirps) << "ordinary hairs chirp not";
        EXPECT_EQ(level.Started(CoinClip), row.coins);
    }
}

TEST(EconomyPresenter, AnInsectPopsTheCounter) {
    LevelSetup s;
    s.insects = 2;
    Level level(s);
    level.Cut(0);
    level.StepSeconds(0.25);
    EXPECT_FALSE(level.Popped()) << "not before its coins show";
    level.StepSeconds(0.06);
    EXPECT_TRUE(level.Popped());
    EXPECT_EQ(level.Counter(), "110");
    level.StepSeconds(0.3);
    EXPECT_FALSE(level.Popped());
}

// The example of balance 100, three insects and a reward of 50, with the sound on and off: the same
// values, pops and coins; only the sounds differ.
TEST(EconomyPresenter, AWinStoresTheInsectsAtCompletionThenCountsTheRewardUpOnTop) {
    for (bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        LevelSetup s;
        s.soundOn = soundOn;
        Level level(s);
        level.Shave(0);
        level.Shave(1);
        EXPECT_EQ(level.Counter(), "120");
        EXPECT_EQ(level.Stored(), 100);
        int completed = 0;
        auto won = level.Face().Goal().Completed().Subscribe([&] { ++completed; });
        level.Cut(2); // the last hair is an insect
        level.StepSeconds(0.21);
        ASSERT_EQ(completed, 1);
        EXPECT_EQ(level.Stored(), 130) << "all three insects, the last one included";
        level.StepSeconds(0.2);
        EXPECT_EQ(level.Counter(), "130");
        EXPECT_EQ(level.Stored(), 130);
        level.StepSeconds(0.3); // the last insect's pop is over, as long before the photo

        const int coinsBefore = level.Started(CoinClip);
        const double began = level.Now();
        level.Economy().AddMoneyForLevel();
        EXPECT_EQ(level.Counter(), "131") << "the first step shows at once";
        EXPECT_TRUE(level.Popped());
        std::vector<int> shown{131};
        std::vector<double> at{began};
        std::vector<int> storedWhileCounting;
        std::string last = level.Counter();
        int framesAtRest = 0;
        while (level.Counter() != "180" && level.Now() < began + 2) {
            level.Step();
            if (level.Counter() != last) {
                last = level.Counter();
                shown.push_back(std::stoi(last));
                at.push_back(level.Now());
                storedWhileCounting.push_back(level.Stored());
            }
            framesAtRest += level.Popped() ? 0 : 1;
        }
        EXPECT_EQ(shown, (std::vector<int>{131, 133, 136, 140, 145, 151, 158, 166, 175, 180}));
        for (size_t i = 1; i < at.size(); ++i) {
            EXPECT_NEAR(at[i] - at[i - 1], 0.05, Delta + 1e-4) << "tick " << i;
        }
        ASSERT_FALSE(storedWhileCounting.empty());
        EXPECT_EQ(storedWhileCounting.back(), 180) << "stored as the total shows";
        storedWhileCounting.pop_back();
        EXPECT_EQ(storedWhileCounting, std::vector<int>(storedWhileCounting.size(), 130)) << "and not before";
        // Pops follow one another 0.01 s apart: a frame may fall between two, at 0.2 and 0.41 s.
        EXPECT_LE(framesAtRest, 2) << "popping throughout";

        level.StepSeconds(1);
        EXPECT_FALSE(level.Popped()) << "the pops stop with the count";
        EXPECT_EQ(level.Counter(), "180");
        EXPECT_EQ(level.Stored(), 180);
        EXPECT_EQ(level.Started(CoinClip) - coinsBefore, soundOn ? 1 : 0) << "the looping coin sound";
        EXPECT_EQ(level.Started(TotalClip), soundOn ? 1 : 0);
        EXPECT_EQ(level.Stopped(CoinClip), soundOn ? 1 : 0);
        EXPECT_EQ(Platform::PlayerPrefs(level.Face().World().DataDirectory()).GetInt("Money"), 180) << "saved";
    }
}

// From the tracker: the last hair is an insect, and another dropped just before it, so both are still
// waiting to show when the level completes. Their coins reach the balance exactly once, and the
// counter never shows more than the balance will hold. Either wiring order settles it the same way.
TEST(EconomyPresenter, InsectsStillWaitingAtCompletionAreStoredOnceAndNeverShownAboveTheBalance) {
    for (bool before : {true, false}) {
        SCOPED_TRACE(before ? "wired before the goal starts" : "wired after the goal's bookkeeping");
        LevelSetup s;
        s.wiredBeforeGoalStarts = before;
        s.plainHairs = 1;
        Level level(s);
        level.Shave(3);
        level.Shave(0);
        EXPECT_EQ(level.Counter(), "110");
        int completed = 0;
        auto won = level.Face().Goal().Completed().Subscribe([&] { ++completed; });
        level.Cut(1);
        level.StepSeconds(0.05);
        level.Cut(2); // the last hair, 0.05 s after the one before
        int highest = 0;
        for (int frame = 0; frame < 150; ++frame) {
            level.Step();
            highest = std::max(highest, std::stoi(level.Counter()));
            if (completed > 0) {
                EXPECT_LE(std::stoi(level.Counter()), level.Stored()) << "frame " << frame;
            }
        }
        ASSERT_EQ(completed, 1);
        EXPECT_EQ(level.Stored(), 130);
        EXPECT_EQ(level.Counter(), "130");
        EXPECT_EQ(highest, 130);

        level.Economy().AddMoneyForLevel();
        level.StepSeconds(1);
        EXPECT_EQ(level.Counter(), "180");
        EXPECT_EQ(level.Stored(), 180);
        EXPECT_EQ(Platform::PlayerPrefs(level.Face().World().DataDirectory()).GetInt("Money"), 180);
    }
}

// Each loss forfeits its attempt's coins and puts the counter back on the balance; only the insects
// of the winning attempt are stored, however many attempts were lost before it.
TEST(EconomyPresenter, LossesForfeitTheirCoinsAndOnlyTheWinningAttemptIsStored) {
    const std::vector<std::vector<int>> rows = {{}, {3}, {1, 3, 0}, {2, 2}};
    for (const auto& lostAttempts : rows) {
        SCOPED_TRACE(::testing::PrintToString(lostAttempts));
        LevelSetup s;
        s.plainHairs = 1;
        s.borders = true;
        Level level(s);
        level.Step();
        for (int insects : lostAttempts) {
            for (int i = 0; i < insects; ++i) {
                level.Shave(i);
            }
            level.StepSeconds(0.35); // the borders hear one loss per 0.3 s
            EXPECT_EQ(level.Counter(), std::to_string(100 + 10 * insects));
            level.Lose();
            EXPECT_EQ(level.Counter(), "100");
            EXPECT_EQ(level.Stored(), 100);
            level.StepSeconds(0.5);
            EXPECT_EQ(level.Counter(), "100");
            level.Retry();
        }
        level.Shave(3);
        EXPECT_EQ(level.Counter(), "100");
        level.Shave(0);
        EXPECT_EQ(level.Counter(), "110") << "the replay counts from the balance";
        level.Shave(1);
        level.Shave(2);
        EXPECT_EQ(level.Stored(), 130);
        EXPECT_EQ(level.Counter(), "130");
        level.Economy().AddMoneyForLevel();
        level.StepSeconds(1);
        EXPECT_EQ(level.Stored(), 180);
        EXPECT_EQ(level.Counter(), "180");
    }
}

// An insect dropped less than 0.1 s before the losing tap belongs to the lost attempt: it never shows
// and never reaches the next one.
TEST(EconomyPresenter, AnInsectStillWaitingWhenTheAttemptIsLostIsForfeited) {
    LevelSetup s;
    s.insects = 2;
    s.borders = true;
    Level level(s);
    level.StepSeconds(0.4);
    level.Cut(0);
    level.StepSeconds(0.25); // dropped, its coins not shown yet
    EXPECT_EQ(level.Counter(), "100");
    level.Lose();
    const int coins = level.Started(CoinClip);
    level.StepSeconds(0.5);
    EXPECT_EQ(level.Counter(), "100");
    EXPECT_EQ(level.Started(CoinClip), coins) << "no coin sound for forfeited coins";
    level.Retry();
    level.Shave(1);
    EXPECT_EQ(level.Counter(), "110");
    level.Shave(0);
    EXPECT_EQ(level.Stored(), 120);
    EXPECT_EQ(level.Counter(), "120");
}

// An insect cut just before the losing tap drops after it: it belonged to the lost attempt, so it is
// forfeited and the retry, which brings it back, counts it once.
TEST(EconomyPresenter, AnInsectThatDropsAfterTheLosingTapIsForfeitedWithItsAttempt) {
    LevelSetup s;
    s.insects = 1;
    s.plainHairs = 1;
    s.borders = true;
    Level level(s);
    level.StepSeconds(0.4);
    level.Cut(0); // its drop comes 0.2 s later
    level.Lose();
    level.StepSeconds(0.5);
    EXPECT_EQ(level.Counter(), "100");
    level.Retry();
    level.Shave(0);
    level.Shave(1);
    EXPECT_EQ(level.Stored(), 110) << "one insect, once";
    EXPECT_EQ(level.Counter(), "110");
}

// The count-up shows the balance plus 1, 3, 6, 10, ... below the reward, 0.05 s apart, then the exact
// total, and stores the reward as it shows it. A reward of 1 or less shows and stores at once; 0 does
// nothing at all. A won level without insects leaves the balance where it was.
TEST(EconomyPresenter, TheCountUpStepsByOneMoreEachTickAndEndsOnTheExactTotal) {
    struct Row {
        int32_t reward;
        std::vector<int> shown;
    };
    const std::vector<Row> rows = {{0, {}},
                                   {1, {101}},
                                   {2, {101, 102}},
                                   {4, {101, 103, 104}},
                                   {10, {101, 103, 106, 110}},
                                   {-5, {95}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reward);
        LevelSetup s;
        s.insects = 0;
        s.plainHairs = 1;
        s.reward = row.reward;
        Level level(s);
        level.Shave(0);
        EXPECT_EQ(level.Stored(), 100);
        EXPECT_EQ(level.Counter(), "100");

        level.Economy().AddMoneyForLevel();
        std::vector<int> shown;
        if (level.Counter() != "100") {
            shown.push_back(std::stoi(level.Counter()));
        }
        const bool endedInTheCall = row.shown.size() == 1;
        if (endedInTheCall) {
            EXPECT_EQ(level.Stored(), 100 + row.reward) << "ends in the same call";
        }
        EXPECT_EQ(level.Popped(), row.reward != 0);
        for (const int value : Values(level.CounterChanges(1))) {
            shown.push_back(value);
        }
        EXPECT_EQ(shown, row.shown);
        EXPECT_EQ(level.Stored(), 100 + row.reward);
        EXPECT_EQ(level.Started(CoinClip), row.reward != 0 ? 1 : 0);
        EXPECT_EQ(level.Started(TotalClip), row.reward != 0 ? 1 : 0);
        EXPECT_FALSE(level.Popped());
    }
}

// The next level may be loaded while a large reward still counts: the reward is stored once and the
// new level's counter starts from it. A second count-up while one runs is refused.
TEST(EconomyPresenter, ACountUpCutShortByTheNextLevelIsStillStoredOnce) {
    LevelSetup s;
    s.insects = 1;
    s.reward = 1000; // 44 ticks, 2.2 s
    Level level(s);
    level.Shave(0);
    EXPECT_EQ(level.Stored(), 110);
    level.Economy().AddMoneyForLevel();
    level.StepSeconds(1);
    EXPECT_THROW(level.Economy().AddMoneyForLevel(), Platform::InvalidOperationError);
    const int shown = std::stoi(level.Counter());
    EXPECT_GT(shown, 110);
    EXPECT_LT(shown, 1110);
    EXPECT_EQ(level.Stored(), 110);

    level.Face().World().LoadScene(0);
    EXPECT_EQ(level.Stored(), 1110);
    level.Step();
    EXPECT_EQ(level.Counter(), "1110");
    level.StepSeconds(3);
    EXPECT_EQ(level.Stored(), 1110);
    EXPECT_EQ(Platform::PlayerPrefs(level.Face().World().DataDirectory()).GetInt("Money"), 1110);
}

TEST(EconomyPresenter, AFileWithoutTheCounterTheEffectOrASoundIsRefusedNamingTheField) {
    Testing::GameWorld world;
    for (const char* field : {"_counter", "_changingCounter", "_moneyCollecting", "_insect", "_moneyCollectingLonger"}) {
        SCOPED_TRACE(field);
        json objects = EconomyObjects(LevelSetup{});
        objects.back()["components"][0].erase(field);
        std::vector<std::string> problems;
        try {
            Platform::ParseSceneDocument(world.Runtime().Assets(), "scenes/Economy.json", json{{"objects", objects}}.dump(),
                                         Platform::SceneFileKind::Scene);
        } catch (const Platform::SceneLoadError& e) {
            problems = e.Problems();
        }
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].rfind(std::string("scenes/Economy.json: object 'Economy', component 'EconomyPresenter', field '") +
                                        field + "': missing",
                                    0),
                  0u)
            << problems[0];
    }
}

// Going inactive ends the presenter's waits: coins still waiting show at once, and a count-up cut
// short is stored once with its coin loop and pops stopped.
TEST(EconomyPresenter, GoingInactiveShowsTheWaitingCoinsAndStoresARunningCountUp) {
    LevelSetup s;
    s.reward = 1000;
    Level level(s);
    Platform::GameObject& presenter = *level.Face().Scene().Find("Economy");
    level.Cut(0);
    level.StepSeconds(0.25); // dropped, its coins still waiting
    EXPECT_EQ(level.Counter(), "100");
    presenter.SetActive(false);
    EXPECT_EQ(level.Counter(), "110");
    EXPECT_EQ(level.Stored(), 100) << "still pending";
    presenter.SetActive(true);
    level.StepSeconds(0.5);
    EXPECT_EQ(level.Counter(), "110") << "shown once";
    level.Shave(1);
    level.Shave(2);
    EXPECT_EQ(level.Stored(), 130);
    EXPECT_EQ(level.Counter(), "130");
    level.StepSeconds(0.3);

    level.Economy().AddMoneyForLevel();
    level.StepSeconds(0.5);
    ASSERT_TRUE(level.Face().Get<Platform::AudioSource>("Coin").IsPlaying());
    EXPECT_EQ(level.Stored(), 130);
    presenter.SetActive(false);
    EXPECT_EQ(level.Stored(), 1130);
    EXPECT_EQ(level.Counter(), "1130");
    EXPECT_FALSE(level.Face().Get<Platform::AudioSource>("Coin").IsPlaying());
    level.StepSeconds(0.5);
    EXPECT_FALSE(level.Popped());
    presenter.SetActive(true);
    level.StepSeconds(3);
    EXPECT_EQ(level.Stored(), 1130);
    EXPECT_EQ(level.Counter(), "1130");
}

// A balance at the top of the 32-bit range stays there: neither the store nor the counter wraps to a
// debt when insects and the reward come on top.
TEST(EconomyPresenter, ABalanceNearTheLimitStopsThereOnTheCounterAndInTheStore) {
    constexpr int32_t Top = std::numeric_limits<int32_t>::max();
    LevelSetup s;
    s.storedBalance = Top - 25;
    Level level(s);
    level.Shave(0);
    level.Shave(1);
    EXPECT_EQ(level.Counter(), std::to_string(Top - 5));
    level.Cut(2);
    level.StepSeconds(0.5);
    EXPECT_EQ(level.Stored(), Top) << "three insects stored, the last five coins lost at the top";
    EXPECT_EQ(level.Counter(), std::to_string(Top));

    level.Economy().AddMoneyForLevel();
    const std::vector<int> shown = Values(level.CounterChanges(1.5));
    EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](int v) { return v == Top; }))
        << ::testing::PrintToString(shown);
    EXPECT_EQ(level.Counter(), std::to_string(Top));
    EXPECT_EQ(Platform::PlayerPrefs(level.Face().World().DataDirectory()).GetInt("Money"), Top) << "saved";
}
