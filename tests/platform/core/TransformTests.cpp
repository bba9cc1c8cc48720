/*
 * Checks a hierarchy of transforms that turn about z: conversion between local and world values,
 * reparenting, turning about a pivot, lookup by a path of names and the version number that
 * reports changes. No scene is shared between tests; each builds its own, creates objects in it
 * and works through references to their transforms. The table-driven tests take one row as
 * parameter, with input poses and, where the result is a fixed number, the expected values.
 * Positions are compared axis by axis and angles on the circle, so 270 and -90 count as equal.
 */
#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace Platform;

namespace {

// Absolute, for lengths as well as degrees. The values here stay small, so this leaves room for
// the rounding of a few float multiplications and sines, while a wrong sign or order still shows.
constexpr float Tolerance = 1e-4f;

// A macro and not a function, so that a failure reports the line of the test. Each argument is
// evaluated once, into a copy. The preprocessor splits arguments at commas outside parentheses, so
// an expected value is written Vector3(-1, 0, 0) and not as a bare braced list.
#define EXPECT_VEC_NEAR(actual, expected)                                                                    \
    do {                                                                                                     \
        const Vector3 a_ = (actual);                                                                         \
        const Vector3 e_ = (expected);                                                                       \
        EXPECT_NEAR(a_.x, e_.x, Tolerance) << "x";                                                           \
        EXPECT_NEAR(a_.y, e_.y, Tolerance) << "y";                                                           \
        EXPECT_NEAR(a_.z, e_.z, Tolerance) << "z";                                                           \
    } while (false)

// Degrees on the circle: 359.99 and 0 are neighbours.
float AngleGap(float a, float b) {
    // The remainder drops whole turns, and the smaller of the two arcs is the gap, from 0 to 180.
    // For 359.99 and 0 it is min(359.99, 0.01) = 0.01; for -90 and 270 the difference of 360
    // leaves 0.
    const float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::min(d, 360.0f - d);
}

// Local values as the SetLocal calls take them: the rotation is in degrees about z, positive
// counter-clockwise.
struct Pose {
    Vector3 position;
    float rotation;
    Vector3 scale;
};

struct ConversionCase {
    // Becomes the end of the test's name, so it must be unique in its table and hold only letters,
    // digits and underscores, as GoogleTest demands.
    const char* name;
    Pose parent;
    Pose child;         // local to the parent
    Vector3 local;      // a point in the child's space
    Vector3 world;      // the same point in the world
    Vector3 childWorld; // the child's own world position
    // The child's rotation in the world, in degrees. It is compared on the circle, so a child at
    // -90 may be listed as 270.
    float childRotation;
};
// Names the row in test output instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }


class Conversions : public ::testing::TestWithParam<ConversionCase> {};

// Sets both local poses, compares the derived world values with the row, then writes the world
// values back and expects the local ones again.
TEST_P(Conversions, BetweenLocalAndWorld) {
    const ConversionCase& c = GetParam();
    Scene scene("transforms", nullptr, nullptr);
    Transform& parent = scene.CreateObject("Parent").GetTransform();
    // The child hangs under the parent before either has its pose. Only local values are set
    // below, so the order of those calls has no effect on the result.
    Transform& child = scene.CreateObject("Child", &parent).GetTransform();
    parent.SetLocalPosition(c.parent.position);
    parent.SetLocalRotation(c.parent.rotation);
    parent.SetLocalScale(c.parent.scale);
    child.SetLocalPosition(c.child.position);
    child.SetLocalRotation(c.child.rotation);
    child.SetLocalScale(c.child.scale);

    EXPECT_VEC_NEAR(child.Position(), c.childWorld);
    EXPECT_LT(AngleGap(child.Rotation(), c.childRotation), Tolerance);
    EXPECT_VEC_NEAR(child.TransformPoint(c.local), c.world);
    // Starts from the row's world point and not from the result of TransformPoint, so that an
    // error shared by both directions cannot cancel itself out.
    EXPECT_VEC_NEAR(child.InverseTransformPoint(c.world), c.local);

    // Writing the world values back gives the same local ones.
    const Vector3 local = child.LocalPosition();
    // The setter has to undo the parent's pose. In ParentTurned the world position (1, 3) less the
    // parent's (1, 2) is (0, 1), which turned back by 90 gives the local (1, 0).
    child.SetPosition(c.childWorld);
    child.SetRotation(c.childRotation);
    EXPECT_VEC_NEAR(child.LocalPosition(), local);
    EXPECT_LT(AngleGap(child.LocalRotation(), c.child.rotation), Tolerance);
}

// A point is scaled, turned and then moved, first by the child's pose and then by the parent's.
// BothTurnedAndScaled takes (2, 0) to (1, 0) by the child's scale, to (0, 1) by its turn and to
// (1, 1) by its position; the parent then makes it (2, 2), (-2, 2) and finally (-1, 3). In
// MirroredParent the mirroring belongs to the scale alone, and the child's rotation stays 0.
INSTANTIATE_TEST_SUITE_P(Transform, Conversions,
                         ::testing::Values(ConversionCase{"Translated",
                                                          {{1, 2, 0}, 0, {1, 1, 1}},
                                                          {{3, 4, 0}, 0, {1, 1, 1}},
                                                          {1, 0, 0},
                                                          {5, 6, 0},
                                                          {4, 6, 0},
                                                          0},
                                           // A quarter turn counter-clockwise takes +x to +y.
                                           ConversionCase{"ParentTurned",
                                                          {{1, 2, 0}, 90, {1, 1, 1}},
                                                          {{1, 0, 0}, 0, {1, 1, 1}},
                                                          {1, 0, 0},
                                                          {1, 4, 0},
                                                          {1, 3, 0},
                                                          90},
                                           ConversionCase{"ParentScaled",
                                                          {{0, 0, 0}, 0, {2, 3, 1}},
                                                          {{1, 1, 0}, 0, {1, 1, 1}},
                                                          {1, 1, 0},
                                                          {4, 6, 0},
                                                          {2, 3, 0},
                                                          0},
                                           ConversionCase{"ParentTurnedAndScaled",
                                                          {{10, 0, 0}, 90, {2, 2, 1}},
                                                          {{1, 0, 0}, 0, {1, 1, 1}},
                                                          {0, 1, 0},
                                                          {8, 2, 0},
                                                          {10, 2, 0},
                                                          90},
                                           // The parent's uneven scale applies before its turn: local x is
                                           // stretched by 2 and ends up on y.
                                           ConversionCase{"ParentUnevenScaleAndTurn",
                                                          {{0, 0, 0}, 90, {2, 1, 1}},
                                                          {{1, 1, 0}, 0, {1, 1, 1}},
                                                          {0, 0, 0},
                                                          {-1, 2, 0},
                                                          {-1, 2, 0},
                                                          90},
                                           ConversionCase{"BothTurnedAndScaled",
                                                          {{1, 1, 0}, 90, {2, 2, 1}},
                                                          {{1, 0, 0}, 90, {0.5f, 0.5f, 1}},
                                                          {2, 0, 0},
                                                          {-1, 3, 0},
                                                          {1, 3, 0},
                                                          180},
                                           ConversionCase{"ChildTurnedClockwise",
                                                          {{0, 0, 0}, 0, {1, 1, 1}},
                                                          {{0, 0, 0}, -90, {1, 1, 1}},
                                                          {1, 0, 0},
                                                          {0, -1, 0},
                                                          {0, 0, 0},
                                                          270},
                                           ConversionCase{"MirroredParent",
                                                          {{0, 0, 0}, 0, {-1, 1, 1}},
                                                          {{2, 1, 0}, 0, {1, 1, 1}},
                                                          {1, 0, 0},
                                                          {-3, 1, 0},
                                                          {-2, 1, 0},
                                                          0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Transform, DirectionsAndVectorsFollowTheChain) {
    Scene scene("transforms", nullptr, nullptr);
    Transform& parent = scene.CreateObject("Parent").GetTransform();
    Transform& child = scene.CreateObject("Child", &parent).GetTransform();
    // Away from the origin on purpose: a translation that leaked into a direction or a vector
    // would add 5 to x and y.
    parent.SetLocalPosition({5, 5, 0});
    parent.SetLocalRotation(90);
    parent.SetLocalScale({2, 2, 1});
    child.SetLocalRotation(90);
    // Direction: rotation only, no translation or scale.
    EXPECT_VEC_NEAR(child.Right(), Vector3(-1, 0, 0));
    // The turns add up to 90 + 90 = 180, so up points down. The parent's scale of 2 must not
    // lengthen it.
    EXPECT_VEC_NEAR(child.Up(), Vector3(0, -1, 0));
    // Vector: rotation and scale, no translation.
    EXPECT_VEC_NEAR(child.TransformVector({1, 0, 0}), Vector3(-2, 0, 0));
    // The child's own scale was never set, so the parent's comes through unchanged.
    EXPECT_VEC_NEAR(child.LossyScale(), Vector3(2, 2, 1));
}

// Both parents are scaled equally in x and y in each row. With an uneven scale, a turned child
// could come out skewed, and no position, angle and scale under the new parent could reproduce
// that.
struct ReparentCase {
    const char* name;
    Pose oldParent;
    Pose newParent;
};
// Names the row in test output instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const ReparentCase& c, std::ostream* os) { *os << c.name; }


class Reparenting : public ::testing::TestWithParam<ReparentCase> {};

// Moves one child from the old parent to the new, back again, and then to the root, comparing what
// each move must preserve.
TEST_P(Reparenting, KeepsTheWorldPoseOrTheLocalOneOnRequest) {
    const ReparentCase& c = GetParam();
    Scene scene("transforms", nullptr, nullptr);
    // The return type is spelled out because a deduced one would drop the reference and return a
    // copy. The objects are made without a parent, so their local pose is their world pose.
    auto make = [&](const char* name, const Pose& pose) -> Transform& {
        Transform& t = scene.CreateObject(name).GetTransform();
        t.SetLocalPosition(pose.position);
        t.SetLocalRotation(pose.rotation);
        t.SetLocalScale(pose.scale);
        return t;
    };
    Transform& oldParent = make("Old", c.oldParent);
    Transform& newParent = make("New", c.newParent);
    Transform& child = scene.CreateObject("Child", &oldParent).GetTransform();
    child.SetLocalPosition({1, 2, 0});
    child.SetLocalRotation(30);
    child.SetLocalScale({2, 2, 1});

    // World values from before the move. In the Translated row the old parent at (1, 1) and the
    // local (1, 2) give (2, 3).
    const Vector3 position = child.Position();
    const float rotation = child.Rotation();
    const Vector3 scale = child.LossyScale();
    // Without a second argument the world pose is kept and the local one recomputed: (2, 3) under
    // a parent at (-3, 5) becomes the local (5, -2).
    child.SetParent(&newParent);
    EXPECT_EQ(child.Parent(), &newParent);
    EXPECT_VEC_NEAR(child.Position(), position);
    EXPECT_LT(AngleGap(child.Rotation(), rotation), Tolerance);
    EXPECT_VEC_NEAR(child.LossyScale(), scale);
    // The link is held at both ends, so the old parent must have let go of the child and the new
    // one must list it.
    EXPECT_EQ(oldParent.ChildCount(), 0);
    EXPECT_EQ(newParent.GetChild(0), &child);

    // Back under the old parent keeping the local values instead.
    const Vector3 local = child.LocalPosition();
    const float localRotation = child.LocalRotation();
    // With false the local values stay and the world pose jumps: the local (5, -2) under the
    // parent at (1, 1) now lies at (6, -1).
    child.SetParent(&oldParent, false);
    EXPECT_VEC_NEAR(child.LocalPosition(), local);
    EXPECT_LT(AngleGap(child.LocalRotation(), localRotation), Tolerance);

    // To the root: the world pose stays as well.
    const Vector3 before = child.Position();
    // Without a parent local and world coincide, so the local position must turn into the former
    // world one, (6, -1) in the Translated row.
    child.SetParent(nullptr);
    EXPECT_VEC_NEAR(child.LocalPosition(), before);
}

// The child is turned by 30 and scaled by 2 itself. In TurnedAndScaled its world rotation is 45 +
// 30 = 75 and its scale 2 * 2 = 4, so under the new parent it needs a local rotation of 75 - 200 =
// -125 and a local scale of 4 / 0.5 = 8.
INSTANTIATE_TEST_SUITE_P(
    Transform, Reparenting,
    ::testing::Values(ReparentCase{"Translated", {{1, 1, 0}, 0, {1, 1, 1}}, {{-3, 5, 0}, 0, {1, 1, 1}}},
                      ReparentCase{"Turned", {{1, 1, 0}, 45, {1, 1, 1}}, {{-3, 5, 0}, -120, {1, 1, 1}}},
                      ReparentCase{
                          "TurnedAndScaled", {{1, 1, 0}, 45, {2, 2, 1}}, {{-3, 5, 0}, 200, {0.5f, 0.5f, 1}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Transform, ATransformCannotBecomeItsOwnDescendant) {
    Scene scene("transforms", nullptr, nullptr);
    Transform& a = scene.CreateObject("A").GetTransform();
    Transform& b = scene.CreateObject("B", &a).GetTransform();
    Transform& c = scene.CreateObject("C", &b).GetTransform();
    // C is a grandchild, so looking at A's direct children would not be enough to refuse this.
    EXPECT_THROW(a.SetParent(&c), InvalidOperationError);
    EXPECT_THROW(a.SetParent(&a), InvalidOperationError);
    // A refused call must leave the hierarchy as it was, with A still a root and C still under B.
    EXPECT_EQ(a.Parent(), nullptr);
    EXPECT_EQ(c.Parent(), &b);
    // IsChildOf counts deeper descendants too: B stands between C and A.
    EXPECT_TRUE(c.IsChildOf(a));
    EXPECT_FALSE(a.IsChildOf(c));
}

struct TurnCase {
    const char* name;
    // Must lie along z. Its sign sets the sense of the turn, its length has no effect.
    Vector3 axis;
    float degrees;
    // How many calls of `degrees` each lead from start to end. At least 1, as the first call is
    // made outside the loop.
    int times;
    Vector3 pivot;
    Vector3 start;
    Vector3 end;
    // World rotation in degrees after all the calls, for an object that started at 0.
    float endRotation;
};
// Names the row in test output instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }


class RotateAround : public ::testing::TestWithParam<TurnCase> {};

// Checks the sense of the turn after one call, then makes the remaining calls and checks where the
// object ended, how far from the pivot and how far it turned itself.
TEST_P(RotateAround, TurnsAboutThePivotInTheAxisSense) {
    const TurnCase& c = GetParam();
    Scene scene("transforms", nullptr, nullptr);
    Transform& t = scene.CreateObject("Turner").GetTransform();
    Transform& pivot = scene.CreateObject("Pivot").GetTransform();
    t.SetPosition(c.start);
    pivot.SetPosition(c.pivot);
    const float radius = Vector3::Distance(c.start, c.pivot);

    t.RotateAround(c.pivot, c.axis, c.degrees);
    // One small step already shows the sense of the turn: clockwise goes down from +x, ccw goes up.
    const Vector3 firstStep = t.Position() - c.pivot;
    const Vector3 fromPivot = c.start - c.pivot;
    // The z part of the cross product: negative for a clockwise step, positive for a
    // counter-clockwise one, as long as the step is under 180 degrees. From (1, 0), a clockwise
    // 1.8 leads to about (0.9995, -0.0314), which gives -0.0314.
    const float cross = fromPivot.x * firstStep.y - fromPivot.y * firstStep.x;
    // Clockwise when exactly one of the two signs is flipped from the plain +z, positive turn. An
    // axis of -z with -1.8 degrees flips both and so runs counter-clockwise.
    const bool clockwise = (c.axis.z < 0) == (c.degrees > 0);
    EXPECT_EQ(cross < 0, clockwise);

    // Starts at 1 because the first call is already made: 50 calls of 1.8 degrees make 90 in all.
    for (int i = 1; i < c.times; ++i) {
        t.RotateAround(c.pivot, c.axis, c.degrees);
    }
    EXPECT_VEC_NEAR(t.Position(), c.end);
    // Small steps must not let the object spiral inwards or outwards as their rounding adds up.
    EXPECT_NEAR(Vector3::Distance(t.Position(), c.pivot), radius, Tolerance);
    // Looser than Tolerance, since up to 100 steps each add their rounding to an angle of hundreds
    // of degrees.
    EXPECT_LT(AngleGap(t.Rotation(), c.endRotation), 1e-2f);
    // The turn takes a point, so an object that stands at that point is not touched.
    EXPECT_VEC_NEAR(pivot.Position(), c.pivot);
}

// AboutAnotherPivot starts at an offset of (2, 0) from the pivot; 90 degrees clockwise make it (0,
// -2), which added to (2, 3) gives (2, 1). LongAxis turns by 90 and not by 5 * 90.
INSTANTIATE_TEST_SUITE_P(
    Transform, RotateAround,
    ::testing::Values(
        TurnCase{"MinusZIsClockwise", {0, 0, -1}, 1.8f, 50, {0, 0, 0}, {1, 0, 0}, {0, -1, 0}, 270},
        TurnCase{"PlusZIsCounterClockwise", {0, 0, 1}, 1.8f, 50, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 90},
        TurnCase{"NegativeDegreesReverse", {0, 0, -1}, -1.8f, 100, {0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, 180},
        TurnCase{"AboutAnotherPivot", {0, 0, -1}, 1.8f, 50, {2, 3, 0}, {4, 3, 0}, {2, 1, 0}, 270},
        TurnCase{"LongAxis", {0, 0, 5}, 90, 1, {0, 0, 0}, {0, 2, 0}, {-2, 0, 0}, 90}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Transform, RotateAroundItsOwnPositionOnlyTurnsIt) {
    Scene scene("transforms", nullptr, nullptr);
    Transform& parent = scene.CreateObject("Parent").GetTransform();
    parent.SetPosition({3, -1, 0});
    parent.SetLocalRotation(40);
    Transform& t = scene.CreateObject("T", &parent).GetTransform();
    // Off the parent's origin, so a turn about the parent instead of the object's own position
    // would move it.
    t.SetLocalPosition({1, 1, 0});
    const Vector3 at = t.Position();
    t.RotateAround(at, {0, 0, -1}, 30);
    EXPECT_VEC_NEAR(t.Position(), at);
    // World rotation 40 from the parent less 30 clockwise is 10. Locally that is 10 - 40 = -30,
    // the same as 330.
    EXPECT_LT(AngleGap(t.Rotation(), 10), Tolerance);
    EXPECT_LT(AngleGap(t.LocalRotation(), 330), Tolerance);
}

TEST(Transform, RotateAroundAnAxisOtherThanZIsAMisuse) {
    Scene scene("transforms", nullptr, nullptr);
    Transform& t = scene.CreateObject("T").GetTransform();
    t.SetPosition({1, 0, 0});
    // An axis with only a part along z is refused like one without, and so is the zero vector,
    // which has no direction.
    for (Vector3 axis : {Vector3{1, 0, 0}, Vector3{0, 1, 1}, Vector3{0, 0, 0}}) {
        EXPECT_THROW(t.RotateAround({0, 0, 0}, axis, 10), InvalidOperationError);
    }
    // Off the pivot, so a call that turned the object before it threw would show here.
    EXPECT_VEC_NEAR(t.Position(), Vector3(1, 0, 0));
}

TEST(Transform, FindFollowsAPathOfNames) {
    Scene scene("transforms", nullptr, nullptr);
    GameObject& monster = scene.CreateObject("Monster");
    GameObject& face = scene.CreateObject("Face", &monster.GetTransform());
    scene.CreateObject("Eye", &face.GetTransform());
    // The space belongs to the name; only the slash separates the parts of a path.
    GameObject& hair = scene.CreateObject("Hair 3", &face.GetTransform());
    scene.CreateObject("Face"); // a root of the same name does not confuse paths below Monster

    // Scene::Find starts at the roots, so its path begins with the root's name. Transform::Find
    // starts at the children of the transform it is called on. Comparing addresses makes sure it
    // is the very object and not a namesake.
    EXPECT_EQ(scene.Find("Monster/Face/Hair 3"), &hair);
    EXPECT_EQ(monster.GetTransform().Find("Face/Hair 3"), &hair.GetTransform());
    EXPECT_EQ(face.GetTransform().Find("Hair 3"), &hair.GetTransform());
    EXPECT_EQ(scene.Find("Monster"), &monster);
    // Path gives the form that Scene::Find takes, counted from the root.
    EXPECT_EQ(hair.Path(), "Monster/Face/Hair 3");
    // A level left out, a name only half given, an unknown root, and a path that goes on below a
    // leaf.
    for (const char* missing :
         {"Monster/Hair 3", "Monster/Face/Hair", "Nobody", "Monster/Face/Hair 3/Deeper"}) {
        EXPECT_EQ(scene.Find(missing), nullptr) << missing;
    }
}

// Reads the versions of a child and its grandchild after each of five changes and expects each
// reading to differ from the one before.
TEST(Transform, VersionChangesWhenTheWorldPoseMayHaveChanged) {
    // Parents with different histories of moves: a move between them must still show.
    const std::pair<int, int> histories[] = {{0, 0}, {3, 2}, {2, 3}, {6, 1}, {1, 6}};
    // The uneven counts catch a version that merely sums up moves. With 3 moves of A and 2 of B,
    // going from A to B would lose one and gain one for the reparenting, and the sum would stay
    // the same.
    for (const auto& [movesOfA, movesOfB] : histories) {
        Scene scene("transforms", nullptr, nullptr);
        Transform& a = scene.CreateObject("A").GetTransform();
        Transform& b = scene.CreateObject("B").GetTransform();
        for (int i = 0; i < movesOfA; ++i) {
            a.SetLocalPosition({static_cast<float>(i + 1), 0, 0});
        }
        for (int i = 0; i < movesOfB; ++i) {
            b.SetLocalPosition({0, static_cast<float>(i + 1), 0});
        }
        Transform& child = scene.CreateObject("Child", &a).GetTransform();
        Transform& grandchild = scene.CreateObject("Grandchild", &child).GetTransform();

        // The readings before the first change, so that the first one has something to differ
        // from. Five changes make six entries.
        std::vector<uint64_t> seen{child.Version()};
        std::vector<uint64_t> seenBelow{grandchild.Version()};
        auto record = [&] {
            seen.push_back(child.Version());
            seenBelow.push_back(grandchild.Version());
        };
        // With no moves of A or B both parents share one pose and the child does not really move.
        // The version must change all the same: it tells that the pose may have changed.
        child.SetParent(&b, false);
        record();
        child.SetParent(&a, false);
        record();
        // Here only the parent is written to, so the change has to reach the child and, one level
        // further down, the grandchild.
        a.SetLocalRotation(10);
        record();
        child.SetLocalScale({2, 2, 1});
        record();
        child.SetParent(nullptr, false);
        record();
        const std::string history = std::to_string(movesOfA) + "/" + std::to_string(movesOfB);
        // Only neighbours are compared, and only for being different; nothing here asks that
        // versions grow.
        for (size_t i = 1; i < seen.size(); ++i) {
            EXPECT_NE(seen[i], seen[i - 1]) << history << " change " << i;
            EXPECT_NE(seenBelow[i], seenBelow[i - 1]) << history << " change " << i << " below";
        }
        // Reading a version must not itself advance it.
        EXPECT_EQ(child.Version(), seen.back()) << "unchanged without a move";
    }
}

} // namespace
