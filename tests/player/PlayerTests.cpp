#include "monster/CameraInMenu.h"
#include "platform/cameras/VirtualCamera.h"
#include "platform/core/ComponentHooks.h"
#include "platform/core/Errors.h"
#include "platform/haptics/Haptics.h"
#include "platform/physics/EdgeCollider2D.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "player/BarbersHands.h"
#include "player/Borders.h"
#include "player/EdgeCutter.h"
#include "player/LayerMaskExtensions.h"
#include "player/LooseTrigger.h"
#include "player/Rotation.h"
#include "support/FaceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Quillmere::Direction;
using Testing::FaceFixture;

namespace {
constexpr float Step = 0.02f; // one physics step per frame

void ExpectAt(const Platform::Transform& t, float x, float y, float tolerance = 1e-3f) {
    EXPECT_NEAR(t.Position().x, x, tolerance);
    EXPECT_NEAR(t.Position().y, y, tolerance);
}

const Platform::Sprite* Face(FaceFixture& f, const char* barber) {
    return f.Get<Platform::SpriteRenderer>(std::string("Barbers/") + barber).Sprite();
}
} // namespace

TEST(LayerMaskExtensions, LayerEqualsAndToDecimalInt) {
    using Quillmere::Core::Layers::LayerEquals;
    using Quillmere::Core::Layers::ToDecimalInt;
    const Platform::LayerMask bit1{2};
    EXPECT_TRUE(LayerEquals(bit1, 33)) << "taken modulo 32";
    EXPECT_TRUE(LayerEquals(bit1, 1));
    EXPECT_FALSE(LayerEquals(bit1, 0));
    struct Row {
        int32_t mask;
        int32_t layer;
    };
    for (const Row& r : {Row{1, 0}, Row{2, 1}, Row{1 << 10, 10}, Row{1 << 30, 30}, Row{0, std::numeric_limits<int32_t>::min()},
                         Row{std::numeric_limits<int32_t>::min(), 0}, Row{(1 << 30) - 1, 30}, Row{0b1100, 3}}) {
        EXPECT_EQ(ToDecimalInt({r.mask}), r.layer) << r.mask;
    }
}

TEST(Rotation, TurnsOnePointEightDegreesPerStepClockwiseForLeft) {
    FaceFixture f({});
    f.WireAndStart();
    EXPECT_EQ(f.Rotation().Direction(), Direction::Left);
    f.World().Step(1, Step);
    const float a = 1.8f * Platform::Mathf::Deg2Rad;
    ExpectAt(f.Left(), -1, 0);
    ExpectAt(f.Right(), -1 + 2 * std::cos(a), -2 * std::sin(a)); // clockwise: below the axis
    f.World().Step(49, Step);
    // A quarter turn in one second at 90 degrees a second.
    ExpectAt(f.Right(), -1, -2, 1e-2f);

    f.Tap();
    EXPECT_EQ(f.Rotation().Direction(), Direction::Right);
    const Platform::Vector3 pivot = f.Right().Position();
    f.World().Step(1, Step);
    ExpectAt(f.Right(), pivot.x, pivot.y);
    // Left was at (-1, 0), 2 units above the pivot at (-1, -2); counter-clockwise moves it to x < -1.
    EXPECT_LT(f.Left().Position().x, -1.0f);
    EXPECT_NEAR(Platform::Vector3::Distance(f.Left().Position(), f.Right().Position()), 2.0f, 1e-3f);
}

TEST(Rotation, ATapSwapsPivotFacesLayersAndCameraAndTwoTapsRestore) {
    FaceFixture f({});
    f.WireAndStart();
    auto& shot = f.Get<Platform::VirtualCamera>("Shots/Player");
    const auto* normal = Face(f, "Left");
    EXPECT_EQ(shot.Follow(), &f.Left());
    EXPECT_NE(Face(f, "Right"), normal) << "the orbiting barber cries";
    const int pulses = f.World().Engine().Extension<Platform::Haptics>().PulseCount();

    f.Tap();
    EXPECT_EQ(f.Rotation().Direction(), Direction::Right);
    EXPECT_EQ(f.Rotation().CurrentPivot(), &f.Right());
    EXPECT_EQ(shot.Follow(), &f.Right());
    EXPECT_EQ(Face(f, "Right"), normal);
    EXPECT_NE(Face(f, "Left"), normal);
    EXPECT_EQ(f.Right().GetGameObject().Layer(), FaceFixture::Cutter);
    EXPECT_EQ(f.Left().GetGameObject().Layer(), FaceFixture::Edge);
    EXPECT_EQ(f.World().Engine().Extension<Platform::Haptics>().PulseCount(), pulses + 1);

    f.Tap();
    EXPECT_EQ(f.Rotation().Direction(), Direction::Left);
    EXPECT_EQ(f.Rotation().CurrentPivot(), &f.Left());
    EXPECT_EQ(shot.Follow(), &f.Left());
    EXPECT_EQ(f.Left().GetGameObject().Layer(), FaceFixture::Cutter);
    EXPECT_EQ(f.Right().GetGameObject().Layer(), FaceFixture::Edge);

    f.World().Prefs().SetInt("Vibrations", 0);
    f.Tap();
    EXPECT_EQ(f.World().Engine().Extension<Platform::Haptics>().PulseCount(), pulses + 2) << "no pulse with vibration off";
}

TEST(Rotation, StoppingAndContinuingResumesClockwiseAboutTheLeftBarber) {
    FaceFixture f({});
    f.WireAndStart();
    f.Tap();
    f.Rotation().StopRotating();
    EXPECT_FALSE(f.Get<Platform::TrailRenderer>("Barbers/Left").Enabled());
    const Platform::Vector3 right = f.Right().Position();
    f.World().Step(5, Step);
    ExpectAt(f.Right(), right.x, right.y); // halted
    f.Rotation().StopRotating(); // while halted: nothing visible changes
    ExpectAt(f.Right(), right.x, right.y);

    f.Rotation().ContinueRotating();
    EXPECT_EQ(f.Rotation().Direction(), Direction::Left);
    EXPECT_EQ(f.Rotation().CurrentPivot(), &f.Left());
    EXPECT_EQ(f.Get<Platform::VirtualCamera>("Shots/Player").Follow(), &f.Left());
    EXPECT_TRUE(f.Get<Platform::TrailRenderer>("Barbers/Right").Enabled());
    // Faces and layers keep what the last reversal set.
    EXPECT_EQ(f.Right().GetGameObject().Layer(), FaceFixture::Cutter);
    const Platform::Vector3 left = f.Left().Position();
    f.World().Step(1, Step);
    ExpectAt(f.Left(), left.x, left.y);
    // Clockwise about the left barber: the angle of the right one about it goes down.
    const auto angle = [&](Platform::Vector3 p) { return std::atan2(p.y - left.y, p.x - left.x); };
    EXPECT_LT(angle(f.Right().Position()), angle(right));
}

TEST(Rotation, AReversalWhileTheCameraDoesNotFollowFailsAfterTheFlip) {
    FaceFixture f({});
    f.WireAndStart();
    f.Camera().StopSpectatingPlayer();
    try {
        f.Rotation().ChangeDirection();
        FAIL() << "expected No spectating now";
    } catch (const Platform::InvalidOperationError& e) {
        EXPECT_STREQ(e.what(), "No spectating now");
    }
    EXPECT_EQ(f.Rotation().Direction(), Direction::Right) << "flipped before the camera call";
    EXPECT_EQ(f.Rotation().CurrentPivot(), &f.Left()) << "pivot, faces and layers untouched";
    EXPECT_EQ(f.Left().GetGameObject().Layer(), FaceFixture::Cutter);
}

TEST(BarbersHands, LaysTheLineOutFromTheScale) {
    FaceFixture f({});
    f.WireAndStart();
    auto& hands = f.Get<Quillmere::MainMenu::Barbers::BarbersHands>("Barbers/Hands");
    auto& line = f.Get<Platform::LineRenderer>("Barbers/Hands/Line");
    auto& collider = f.Get<Platform::EdgeCollider2D>("Barbers/Hands/Line");
    const Platform::Vector3 offsets = line.GetTransform().LocalPosition() + line.GetTransform().Parent()->LocalPosition();

    // Direction Left at start: the left end was placed at the initial scale, 2 units left of the origin.
    EXPECT_NEAR(hands.LeftPoint().x, -2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(hands.Scale(), 2.0f);

    f.Tap(); // Right
    line.SetPositions({{0, 0, 0}, {2, 0, 0}});
    hands.SetScale(3);
    EXPECT_EQ(hands.RightPoint(), (Platform::Vector3{3, 0, 0}));
    EXPECT_EQ(hands.LeftPoint(), (Platform::Vector3{0, 0, 0}));
    const auto& crossing = f.Scene().Find("Barbers/Hands/Crossing")->GetTransform();
    EXPECT_FLOAT_EQ(crossing.LocalPosition().x, 1.5f + offsets.x);
    EXPECT_FLOAT_EQ(f.Scene().Find("Barbers/Hands/RightHead")->GetTransform().LocalPosition().x, 3 + offsets.x);
    ASSERT_EQ(collider.Points().size(), 2u);
    EXPECT_EQ(collider.Points()[0], (Platform::Vector2{0, 0}));
    EXPECT_EQ(collider.Points()[1], (Platform::Vector2{3, 0}));

    f.Tap(); // Left
    line.SetPositions({{1, 0, 0}, {3, 0, 0}});
    hands.SetScale(2);
    EXPECT_EQ(hands.LeftPoint(), (Platform::Vector3{-2, 0, 0})) << "from the line's origin, not from the right end";

    line.SetPositions({{1, 1, 5}, {3, 2, -4}});
    hands.SetScale(1);
    EXPECT_EQ(collider.Points()[1], (Platform::Vector2{3, 2})) << "z is dropped";

    line.SetPositions({{1, 1, 0}, {1, 1, 0}});
    hands.SetScale(4);
    EXPECT_EQ(hands.LeftPoint(), (Platform::Vector3{0, 0, 0})) << "a zero-length line puts the end at the origin";
}

TEST(EdgeCutter, OnWhileAMatchingColliderIsInsideAndDeafToOtherLayers) {
    FaceFixture f({});
    f.WireAndStart();
    f.Rotation().StopRotating();
    auto& blade = f.Get<Platform::EdgeCollider2D>("Barbers/Hands/Line");
    f.World().Step(1, Step);
    EXPECT_FALSE(blade.Enabled()) << "off from the start";

    auto& cutterZone = f.Scene().Find("CutterZone")->GetTransform();
    // The left barber is on the edge layer after one tap; the zone listens for the cutter layer.
    f.Tap();
    f.Rotation().StopRotating();
    cutterZone.SetPosition(f.Left().Position());
    f.World().Step(2, Step);
    EXPECT_FALSE(blade.Enabled()) << "another layer changes nothing";

    cutterZone.SetPosition(f.Right().Position());
    f.World().Step(2, Step);
    EXPECT_TRUE(blade.Enabled());
    cutterZone.SetPosition({8, 8, 0});
    f.World().Step(2, Step);
    EXPECT_FALSE(blade.Enabled());
}

TEST(Borders, ASwingAcrossABorderWithoutATapLosesNothing) {
    // On the orbit of the right barber around the left one.
    FaceFixture f({}, FaceFixture::Pieces{{{-1, -2}}});
    f.WireAndStart();
    int lost = 0;
    auto s = f.Borders().Lost().Subscribe([&] { ++lost; });
    f.World().Step(100, Step);
    EXPECT_EQ(lost, 0);
}

TEST(Borders, ATapThatLeavesThePivotOnABorderLosesOnceEvenOnTwoPieces) {
    FaceFixture f({}, FaceFixture::Pieces{{{1, 0}}, {{1.1f, 0}}});
    f.WireAndStart();
    f.World().Step(1, Step);
    int lost = 0;
    auto s = f.Borders().Lost().Subscribe([&] { ++lost; });
    f.Tap();
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(f.World().Log().Count("[Rule:Borders] Player stepped on border. Game end detected"), 1);
}

TEST(Borders, DetectionsWithinThreeTenthsOfASecondAreIgnored) {
    // One piece under the whole orbit: every tap stands on it.
    FaceFixture f({}, FaceFixture::Pieces{{{0, 0}, {8, 8}}});
    f.WireAndStart();
    f.World().Step(1, Step);
    int lost = 0;
    auto s = f.Borders().Lost().Subscribe([&] { ++lost; });
    f.Tap();
    EXPECT_EQ(lost, 1);
    f.World().StepSeconds(0.2, Step);
    f.Tap();
    EXPECT_EQ(lost, 1) << "0.2 s later: ignored";
    f.World().StepSeconds(0.2, Step);
    f.Tap();
    EXPECT_EQ(lost, 2) << "0.4 s after the accepted one: accepted";
}

TEST(Borders, APieceTouchedOnlyByOtherLayersNeverTriggers) {
    // Under the orbiting barber, who stays on the edge layer while nobody taps... then a tap makes the
    // other barber the pivot, away from the piece.
    FaceFixture f({}, FaceFixture::Pieces{{{-1, 0}}});
    f.WireAndStart();
    f.World().Step(1, Step);
    int lost = 0;
    auto s = f.Borders().Lost().Subscribe([&] { ++lost; });
    f.Tap(); // the left barber, on the piece, takes the edge layer
    EXPECT_EQ(lost, 0);
}

TEST(Rotation, ContinuingBeforeAnyBeginOrbitsAboutTheLeftBarber) {
    FaceFixture f({});
    f.Camera().Construct(&f.Get<Platform::VirtualCamera>("Shots/LevelStart"));
    f.Rotation().Construct(&f.Camera());
    f.Camera().ToPlayer();
    f.Rotation().ContinueRotating();
    EXPECT_EQ(f.Rotation().CurrentPivot(), &f.Left());
    const Platform::Vector3 left = f.Left().Position();
    f.World().Step(5, Step);
    ExpectAt(f.Left(), left.x, left.y);
}

// The rule judges only while its object is active, and going inactive never leaves it deaf.
TEST(Borders, AnInactiveRuleJudgesNothingAndReactivationEndsTheIgnoring) {
    FaceFixture f({}, FaceFixture::Pieces{{{0, 0}, {8, 8}}, {{0, 0}, {8, 8}}});
    f.WireAndStart();
    f.World().Step(1, Step);
    int lost = 0;
    auto s = f.Borders().Lost().Subscribe([&] { ++lost; });
    f.Tap();
    EXPECT_EQ(lost, 1);

    // Deactivated within its 0.3 s: the wait ends with the object.
    f.Borders().GetGameObject().SetActive(false);
    f.Borders().GetGameObject().SetActive(true);
    f.World().StepSeconds(0.5, Step);
    f.Tap();
    EXPECT_EQ(lost, 2) << "accepted again after the window";

    // The pieces stay on the face while the rule's own object is off.
    for (const auto& piece : f.Borders().Pieces()) {
        piece->GetTransform().SetParent(nullptr, true);
    }
    f.World().StepSeconds(0.5, Step);
    f.Borders().GetGameObject().SetActive(false);
    f.Tap();
    f.Tap();
    EXPECT_EQ(lost, 2) << "an inactive rule raises nothing, not one loss per piece";
    EXPECT_EQ(f.World().Log().Count("[Rule:Borders] Player stepped on border. Game end detected"), 2);
}

TEST(Borders, EditingTheSettingsCopiesTheLayerIntoEveryPiece) {
    FaceFixture f({}, FaceFixture::Pieces{{{3, 3}}, {{4, 4}}});
    for (const auto& piece : f.Borders().Pieces()) {
        piece->SetLayer({0});
    }
    Platform::ComponentHooks::Validate(f.Borders());
    for (const auto& piece : f.Borders().Pieces()) {
        EXPECT_EQ(piece->Layer().value, 1 << FaceFixture::Cutter);
    }
}
