/*
 * Checks references to objects and components that notice when their target is gone instead of
 * dangling. The tests destroy targets in several ways (deferred, at once, or along with their
 * scene) and then expect the reference to read as null and to throw a telling error when it is
 * used. The last test does the same for scene events, which hold their listeners through such
 * references.
 */
#include "platform/core/Component.h"
#include "platform/core/Errors.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/scene/ComponentEvent.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <string>
#include <vector>

using namespace Platform;

namespace {

// Has no tie to Component, so a reference to this type shows that a target can also be followed
// through a plain interface.
struct IHittable {
    virtual ~IHittable() = default;
    virtual void Hit(int damage) = 0;
};

class Target : public Component, public IHittable {
public:
    std::vector<int> hits;
    void Hit(int damage) override { hits.push_back(damage); }
};

class Other : public Component {};

// Returns the message so that a test can compare it in one line. Exceptions of other types pass
// through and fail the test.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const InvalidOperationError& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

TEST(Ref, ReadsItsTargetUntilTheTargetIsDestroyedThenReadsGone) {
    Testing::TestWorld w;
    Scene& scene = w.Scene();
    GameObject& object = scene.CreateObject("Object");
    Target& target = object.AddComponent<Target>();
    const Ref<GameObject> toObject = object;
    const Ref<Transform> toTransform = object.GetTransform();
    const Ref<Target> toTarget = target;
    const Ref<Component> toBase = toTarget;
    // The interface is a second base of Target, so this pointer differs from the Component address
    // of the same object. The reference must still notice the end of the whole component.
    const Ref<IHittable> toInterface = static_cast<IHittable*>(&target);
    EXPECT_EQ(toObject.Get(), &object);
    EXPECT_EQ(toTransform.Get(), &object.GetTransform());
    EXPECT_EQ(toBase.Get(), &target);
    toInterface->Hit(3);
    EXPECT_EQ(target.hits, std::vector<int>{3});

    // A deferred destroy keeps the object until the end of the frame, and its references with it.
    scene.Destroy(object);
    EXPECT_TRUE(toTarget);
    w.Step();
    for (bool live : {static_cast<bool>(toObject), static_cast<bool>(toTransform), static_cast<bool>(toTarget),
                      static_cast<bool>(toBase), static_cast<bool>(toInterface)}) {
        EXPECT_FALSE(live);
    }
    // IsSet stays true after the target's end, which separates a lost target from a reference that
    // was never assigned. Both throw on use, but with different messages.
    EXPECT_TRUE(toTarget.IsSet());
    EXPECT_TRUE(toTarget == nullptr);
    EXPECT_EQ(ErrorOf([&] { toTarget->Hit(1); }), "The Target this reference points to was destroyed");
    EXPECT_EQ(ErrorOf([&] { Ref<Target>()->Hit(1); }), "A reference to a Target is not set");
}

TEST(Ref, ADestroyedTargetStaysGoneWhenItsSlotIsReused) {
    Testing::TestWorld w;
    Scene& scene = w.Scene();
    GameObject& first = scene.CreateObject("First");
    const Ref<Target> old = first.AddComponent<Target>();
    scene.DestroyImmediate(first);
    w.Step();
    // Made after: the freed slots are handed out again.
    const size_t live = scene.Handles()->LiveCount();
    GameObject& second = scene.CreateObject("Second");
    Target& fresh = second.AddComponent<Target>();
    EXPECT_EQ(scene.Handles()->LiveCount(), live + 2);
    EXPECT_EQ(old.Get(), nullptr);
    EXPECT_EQ(Ref<Target>(fresh).Get(), &fresh);
    EXPECT_FALSE(old == Ref<Target>(fresh));
}

TEST(Ref, AReferenceThatOutlivesItsSceneReadsGone) {
    Testing::TestWorld w;
    // Declared outside the block so that it outlives the scene. Reading it later is only sound if
    // whatever the reference looks up does not die with that scene.
    Ref<Target> kept;
    {
        Scene& first = w.NewScene("first");
        kept = first.CreateObject("Object").AddComponent<Target>();
        ASSERT_TRUE(kept);
    }
    w.NewScene("second"); // the first scene and its objects are gone
    EXPECT_FALSE(kept);
    EXPECT_EQ(ErrorOf([&] { kept->Hit(1); }), "The Target this reference points to was destroyed");
}

TEST(Ref, OnlyComponentsOnAnObjectCanBeReferenced) {
    // Never added to an object, so the error must come when the reference is made, not at its
    // first use.
    Target loose;
    EXPECT_EQ(ErrorOf([&] { Ref<Target> r = loose; }), "Only a component on an object can be referenced");
}

// A wired scene event calls its targets by reference: one destroyed in an earlier frame is passed
// over, the others still hear it, in order.
TEST(ComponentEventTargets, ADestroyedTargetIsPassedOverAndTheRestAreCalled) {
    Testing::TestWorld w;
    Scene& scene = w.Scene();
    Target& gone = scene.CreateObject("Gone").AddComponent<Target>();
    Target& stays = scene.CreateObject("Stays").AddComponent<Target>();
    // The callable is stored in std::any, which gives it back only under its exact type, so the
    // std::function signature has to match the event's argument. The listeners keep a pointer to
    // this local, which is why it is declared before the event and outlives it.
    const MethodInfo hit{"Hit", std::type_index(typeid(void(int))), "(int)",
                         std::any(std::function<void(Component&, int)>(
                             [](Component& c, int damage) { dynamic_cast<Target&>(c).Hit(damage); }))};
    ComponentEvent<int> event;
    event.MutableListeners().push_back({Ref<Component>(gone), &hit});
    event.MutableListeners().push_back({Ref<Component>(stays), &hit});
    std::vector<int> coded;
    auto s = event.AddListener([&](int damage) { coded.push_back(damage); });

    event.Invoke(1);
    // After the step below, the variable gone dangles and must not be read, so the test looks only
    // at the other two listeners.
    scene.Destroy(gone.GetGameObject());
    w.Step(2);
    event.Invoke(2);
    EXPECT_EQ(stays.hits, (std::vector<int>{1, 2}));
    EXPECT_EQ(coded, (std::vector<int>{1, 2}));
}
