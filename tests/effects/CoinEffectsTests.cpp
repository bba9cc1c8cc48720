/*
 * Tests the counter's pop and the coins that fly to a destination, by stepping a small scene with
 * chosen frame times and comparing poses with values worked out by hand. Each test first calls
 * `Load`, which writes the scene with its own spawn spread and destination and builds the world;
 * the other helpers need that world. Both effects start inside the call and go on as frames pass,
 * so the tests check once before the first step and again around each time limit.
 */
#include "effects/CounterChangingFX.h"
#include "effects/MoneyMovingFX.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "support/GameWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using Quillmere::MainMenu::Economy::CounterChangingFX;
using Quillmere::MainMenu::Economy::MoneyMovingFX;
using Platform::Vector3;

namespace {

// The counter rests at (3, 2) with scale 1 and pops to 1.2 for 0.2 s. The pose checks below have
// these numbers written in, so they must change together with the scene JSON.
class CoinScene : public testing::Test {
protected:
    // Spawn square and destination are chosen per test.
    void Load(float spawnSide, const char* destination, float delay = 0.1f) {
        // The files are written before the world is built on them. A second call in the same test
        // rewrites them and replaces the world, so references taken from the old one are no longer
        // valid.
        _assets.Write("project.json", R"({"scenes": ["scenes/Coins.json"]})");
        _assets.Write("prefabs/Coin.json", R"({"root": {"name": "Coin", "children": [{"name": "Shine"}]}})");
        // `destination` is pasted in as JSON text, so it must be a complete array such as "[20,
        // -1, 0]".
        _assets.Write("scenes/Coins.json", std::string(R"({"objects": [
            {"name": "Counter", "position": [3, 2, 0], "scale": [1, 1, 1], "components": [
                {"type": "RectTransform"},
                {"type": "CounterChangingFX", "_counter": "Counter", "_expansionTime": 0.2, "_expansionScale": 1.2}]},
            {"name": "Spawn", "position": [1, -1, 0]},
            {"name": "Destination", "position": )") + destination + R"(},
            {"name": "Coins"},
            {"name": "Mover", "components": [{"type": "MoneyMovingFX",
                "_destinationForMoneyAnimation": "Destination", "_delayBetweenMovingStart": )" +
                                                  std::to_string(delay) + R"(,
                "_moneyPrefab": {"prefab": "prefabs/Coin.json"}, "_parentForMoney": "Coins",
                "_spawnPoint": "Spawn", "_spawnSide": )" + std::to_string(spawnSide) + R"(}]}]})");
        Testing::GameWorld::Options options;
        options.assets = _assets.Path();
        _world = std::make_unique<Testing::GameWorld>(options);
        _world->LoadScene(0);
        _world->Step();
    }
    Platform::GameObject& Find(const char* path) { return *_world->Scene().Find(path); }
    Platform::Transform& Counter() { return Find("Counter").GetTransform(); }
    CounterChangingFX& Fx() { return *Find("Counter").GetComponent<CounterChangingFX>(); }
    MoneyMovingFX& Mover() { return *Find("Mover").GetComponent<MoneyMovingFX>(); }
    Platform::Transform& Coins() { return Find("Coins").GetTransform(); }
    bool Popped() { return std::abs(Counter().LocalScale().x - 1.2f) < 1e-6f; }
    void ExpectAtRest() {
        EXPECT_EQ(Counter().LocalScale(), (Vector3{1, 1, 1}));
        EXPECT_NEAR(Counter().Position().x, 3.0f, 1e-6f);
        EXPECT_NEAR(Counter().Position().y, 2.0f, 1e-6f);
    }
    // The shift is half the popped scale: 3 - 1.2 / 2 = 2.4. Height and the z scale stay as they
    // were.
    void ExpectPopped() {
        EXPECT_EQ(Counter().LocalScale(), (Vector3{1.2f, 1.2f, 1}));
        EXPECT_NEAR(Counter().Position().x, 2.4f, 1e-6f);
        EXPECT_NEAR(Counter().Position().y, 2.0f, 1e-6f);
    }

    Testing::TempDir _assets{"quillmere-coins"};
    std::unique_ptr<Testing::GameWorld> _world;
};

// Where MoveTowards lands after one step of `step` units.
Vector3 Toward(Vector3 from, Vector3 to, float step) {
    const Vector3 d = to - from;
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Returning `to` when it is within reach prevents overshooting, and also avoids dividing by
    // zero when both points are the same.
    return length <= step ? to : from + d / length * step;
}

} // namespace

// Three steps reach 0.15 s, still inside the 0.2 s expansion; the fourth reaches its end.
TEST_F(CoinScene, APopIsLargerAndHalfItsScaleToTheLeftForItsTimeThenRestores) {
    Load(0.5f, "[20, -1, 0]");
    Fx().Pop();
    ExpectPopped();
    _world->Step(3, 0.05f);
    ExpectPopped();
    _world->Step(1, 0.05f);
    ExpectAtRest();
}

// The second pop starts at 0.1 s and so ends at 0.3 s. The check at 0.25 s lies past the first
// pop's end at 0.2 s. Had the second taken the popped pose as its resting one, x would be 2.4 -
// 0.6 = 1.8.
TEST_F(CoinScene, ASecondPopRestartsFromTheRestingPoseAndEndsItsOwnTimeLater) {
    Load(0.5f, "[20, -1, 0]");
    Fx().Pop();
    _world->Step(2, 0.05f);
    Fx().Pop();
    ExpectPopped(); // not shifted twice
    _world->Step(3, 0.05f);
    ExpectPopped(); // the first pop's end does not cut the second short
    _world->Step(1, 0.05f);
    ExpectAtRest();
    _world->Step(5, 0.05f);
    ExpectAtRest();
}

TEST_F(CoinScene, ContinuousPopsStartEveryExpansionTimePlusAHundredthAndTheLastOneFinishes) {
    Load(0.5f, "[20, -1, 0]");
    const double began = _world->Engine().GetClock().time;
    std::vector<double> starts;
    Fx().PopContinuously();
    starts.push_back(0);
    bool was = Popped();
    // The counter rests for only 0.01 s between pops, so the frames must be shorter than that for
    // the loop to see it at rest.
    const float delta = 0.005f;
    for (int i = 0; i < 100; ++i) {
        _world->Step(1, delta);
        // Counts a start only on the change from rest to popped. The change is seen at a frame's
        // end, hence the tolerance of one frame below.
        if (Popped() && !was) {
            starts.push_back(_world->Engine().GetClock().time - began);
        }
        was = Popped();
    }
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_NEAR(starts[1], 0.21, delta + 1e-4);
    EXPECT_NEAR(starts[2], 0.42, delta + 1e-4);
    ExpectPopped(); // 0.5 s in, the third pop is under way
    Fx().StopPopping();
    _world->Step(20, delta);
    ExpectPopped(); // 0.6 s: the pop under way is not cut short
    _world->Step(5, delta);
    ExpectAtRest(); // it ended at 0.62 s
    // 0.3 s more, well past 0.63 s, when a fourth pop would have been due.
    _world->Step(60, delta);
    ExpectAtRest(); // no further pops
}

TEST_F(CoinScene, CoinsStartOneByOneAtRandomPointsOfTheSquareAndAccelerate) {
    Load(0.5f, "[20, -1, 0]");
    // The same seed drawn in the same order (x then y) predicts each start point.
    Platform::Random predictor = _world->Engine().GetRandom();
    // Drawing from the copy leaves the engine's own generator where it was, so the mover gets the
    // same numbers. `_spawnSide` is the reach to either side of the spawn point: 0.5 gives x from
    // 0.5 to 1.5.
    std::vector<Vector3> starts;
    for (int i = 0; i < 3; ++i) {
        const float x = predictor.Range(-0.5f, 0.5f);
        const float y = predictor.Range(-0.5f, 0.5f);
        starts.push_back(Vector3{1, -1, 0} + Vector3{x, y, 0});
    }
    EXPECT_NE(starts[0], starts[1]);
    const Vector3 destination{20, -1, 0};

    // The first coin is created and makes its first move of 1 unit inside this call, before any
    // frame is stepped.
    Mover().ShowAddingMoney(3);
    ASSERT_EQ(Coins().ChildCount(), 1);
    Platform::Transform& first = *Coins().GetChild(0);
    EXPECT_EQ(first.GetGameObject().Name(), "Coin(Clone)");
    ASSERT_NE(first.Find("Shine"), nullptr) << "a copy of the whole template";
    Vector3 expected = Toward(starts[0], destination, 1);
    EXPECT_NEAR(first.Position().x, expected.x, 1e-5f);
    EXPECT_NEAR(first.Position().y, expected.y, 1e-5f);

    // Each end of frame moves by 1 plus the flight time so far.
    float speed = 1;
    std::vector<int> countAfterFrame;
    for (int frame = 1; frame <= 5; ++frame) {
        _world->Step(1, 0.05f);
        speed += 0.05f;
        expected = Toward(expected, destination, speed);
        EXPECT_NEAR(first.Position().x, expected.x, 1e-4f) << "frame " << frame;
        EXPECT_NEAR(first.Position().y, expected.y, 1e-4f) << "frame " << frame;
        countAfterFrame.push_back(Coins().ChildCount());
    }
    // The five frames end at 0.05, 0.1, 0.15, 0.2 and 0.25 s, so the second coin appears in frame
    // 2 and the third in frame 4.
    EXPECT_EQ(countAfterFrame, (std::vector<int>{1, 2, 2, 3, 3})) << "coins at 0, 0.1 and 0.2 s";
    for (size_t i = 0; i < 3; ++i) {
        // Each coin lies on the straight road from its own start point to the destination.
        const Vector3 at = Coins().GetChild(static_cast<int>(i))->Position();
        const Vector3 road = destination - starts[i];
        const Vector3 flown = at - starts[i];
        // The cross product of the two directions is zero when the coin is on the line; the check
        // on x after it rules out flying the wrong way.
        EXPECT_NEAR(road.x * flown.y - road.y * flown.x, 0.0f, 1e-3f) << "coin " << i;
        EXPECT_GT(flown.x, 0.0f) << "coin " << i;
        EXPECT_TRUE(Coins().GetChild(static_cast<int>(i))->GetGameObject().ActiveSelf());
    }
    // One more second is ten times the delay between coins, so a surplus coin would have appeared.
    _world->Step(5, 0.2f);
    EXPECT_EQ(Coins().ChildCount(), 3) << "no more than asked for";
}

TEST_F(CoinScene, ACoinIsHiddenTheFrameAfterItArrivesAndStaysUnderItsParent) {
    // A spread of 0 puts the start exactly on the spawn point (1, -1), which leaves 3.5 units to
    // fly and no randomness.
    Load(0.0f, "[4.5, -1, 0]");
    Mover().ShowAddingMoney(1);
    Platform::Transform& coin = *Coins().GetChild(0);
    EXPECT_NEAR(coin.Position().x, 2.0f, 1e-5f);
    // Steps of 1, 1.1, 1.2, then the last 0.2 units.
    const std::vector<float> xs{3.1f, 4.3f, 4.5f};
    for (float x : xs) {
        _world->Step(1, 0.1f);
        EXPECT_NEAR(coin.Position().x, x, 1e-5f);
        EXPECT_TRUE(coin.GetGameObject().ActiveSelf());
    }
    // Arrival and hiding are separate frames: the coin is still active when it reaches 4.5. It is
    // switched off and not destroyed, so `coin` can still be read here.
    _world->Step(1, 0.1f);
    EXPECT_FALSE(coin.GetGameObject().ActiveSelf());
    EXPECT_EQ(Coins().ChildCount(), 1);
}

// With no distance to cover, the coin is created and hidden within the call, so no step is needed
// before the checks.
TEST_F(CoinScene, ACoinStartingOnTheDestinationIsHiddenWithoutMoving) {
    Load(0.0f, "[1, -1, 0]");
    Mover().ShowAddingMoney(1);
    ASSERT_EQ(Coins().ChildCount(), 1);
    Platform::Transform& coin = *Coins().GetChild(0);
    EXPECT_FALSE(coin.GetGameObject().ActiveSelf());
    EXPECT_EQ(coin.Position(), (Vector3{1, -1, 0}));
}

TEST_F(CoinScene, NoCoinsForAnAmountOfZeroOrLess) {
    for (int amount : {0, -2}) {
        // Gives each amount a new world, so coins from one round could not be counted in the next.
        Load(0.5f, "[20, -1, 0]");
        Mover().ShowAddingMoney(amount);
        _world->Step(10, 0.1f);
        EXPECT_EQ(Coins().ChildCount(), 0) << amount;
    }
}
