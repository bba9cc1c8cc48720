/*
 * Checks the order in which an event calls its handlers and how the handles returned by
 * subscribing control their lifetime. A Subscription removes its handler when it is reset,
 * destroyed or assigned over, and a SubscriptionBag does so for a group. Most tests write to a
 * journal, so that both the calls and their order can be compared. Several change the event while
 * it is being raised, where removals take effect at once and additions wait for the next raise.
 * Others let a handle or a view outlive the event.
 */
#include "platform/core/Event.h"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using Platform::Event;
using Platform::Subscription;
using Platform::SubscriptionBag;

namespace {

using Journal = std::vector<std::string>;

TEST(Event, HandlersRunInSubscriptionOrderWithTheArguments) {
    Event<int, const std::string&> event;
    Journal journal;
    Subscription a =
        event.Subscribe([&](int n, const std::string& s) { journal.push_back("a" + std::to_string(n) + s); });
    Subscription b =
        event.Subscribe([&](int n, const std::string& s) { journal.push_back("b" + std::to_string(n) + s); });
    Subscription c =
        event.Subscribe([&](int n, const std::string& s) { journal.push_back("c" + std::to_string(n) + s); });
    event.Raise(7, "x");
    EXPECT_EQ(journal, (Journal{"a7x", "b7x", "c7x"}));
    EXPECT_EQ(event.HandlerCount(), 3u);
}

TEST(Event, AHandlerThatUnsubscribesItselfRunsOnceAndTheOthersStillRun) {
    Event<> event;
    Journal journal;
    // Declared before it is filled, so that the handler can capture it by reference and reset it
    // while running.
    Subscription self;
    Subscription before = event.Subscribe([&] { journal.push_back("before"); });
    self = event.Subscribe([&] {
        journal.push_back("self");
        self.Reset();
    });
    Subscription after = event.Subscribe([&] { journal.push_back("after"); });

    event.Raise();
    event.Raise();
    EXPECT_EQ(journal, (Journal{"before", "self", "after", "before", "after"}));
    EXPECT_FALSE(self.Connected());
    // The entry is really gone after the raise, not just skipped: two of three remain.
    EXPECT_EQ(event.HandlerCount(), 2u);
}

TEST(Event, AHandlerRemovedDuringARaiseIsNotCalledLaterInIt) {
    Event<> event;
    Journal journal;
    // Has to exist before the first handler is written, because that handler captures it and
    // overwrites it with an empty handle.
    Platform::Subscription later;
    Subscription first = event.Subscribe([&] {
        journal.push_back("first");
        later = Subscription(); // dropping the handle removes the handler
    });
    later = event.Subscribe([&] { journal.push_back("later"); });
    Subscription last = event.Subscribe([&] { journal.push_back("last"); });

    event.Raise();
    event.Raise();
    EXPECT_EQ(journal, (Journal{"first", "last", "first", "last"}));
}

TEST(Event, AHandlerAddedDuringARaiseRunsFromTheNextRaise) {
    Event<> event;
    Journal journal;
    // Keeps the new handle alive; without it the returned Subscription would be destroyed at once
    // and take its handler with it.
    std::vector<Subscription> added;
    Subscription adder = event.Subscribe([&] {
        journal.push_back("adder");
        // Adds just once, so the second raise runs one added handler and the expected journal
        // stays short.
        if (added.empty()) {
            added.push_back(event.Subscribe([&] { journal.push_back("added"); }));
        }
    });
    event.Raise();
    EXPECT_EQ(journal, Journal{"adder"});
    event.Raise();
    EXPECT_EQ(journal, (Journal{"adder", "adder", "added"}));
}

TEST(Event, ASubscriptionUnsubscribesWhenItDiesOrIsMovedOver) {
    Event<> event;
    int a = 0;
    int b = 0;
    {
        Subscription scoped = event.Subscribe([&] { ++a; });
        event.Raise();
    }
    event.Raise();
    EXPECT_EQ(a, 1);

    Subscription held = event.Subscribe([&] { ++a; });
    // Ownership passes over without unsubscribing: the handler stays subscribed and is called once
    // in the next raise.
    Subscription moved = std::move(held);
    EXPECT_TRUE(moved.Connected());
    EXPECT_FALSE(held.Connected()); // NOLINT(bugprone-use-after-move): a moved-from handle owns nothing
    event.Raise();
    EXPECT_EQ(a, 2);

    // Assigning over a live handle drops its old handler and keeps the new one.
    moved = event.Subscribe([&] { ++b; });
    event.Raise();
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(event.HandlerCount(), 1u);
}

TEST(Event, ReleaseKeepsTheHandlerForTheLifeOfTheEvent) {
    Event<> event;
    int calls = 0;
    {
        Subscription s = event.Subscribe([&] { ++calls; });
        // Gives up the handle's hold without removing the handler, so the end of the block no
        // longer unsubscribes it.
        s.Release();
    }
    event.Raise();
    EXPECT_EQ(calls, 1);
}

TEST(Event, ASubscriptionMayOutliveItsEvent) {
    Subscription survivor;
    {
        Event<> event;
        survivor = event.Subscribe([] {});
        EXPECT_TRUE(survivor.Connected());
    }
    EXPECT_FALSE(survivor.Connected());
    // Resetting a handle whose event is gone must do nothing and leave it disconnected.
    survivor.Reset();
    EXPECT_FALSE(survivor.Connected());
}

TEST(Event, AHandlerMayDestroyTheEventItIsRaisedFrom) {
    auto event = std::make_unique<Event<>>();
    Journal journal;
    Subscription killer = event->Subscribe([&] {
        journal.push_back("killer");
        event.reset();
    });
    Subscription after = event->Subscribe([&] { journal.push_back("after"); });
    // The first handler destroys the event in the middle of this call, yet the raise still goes on
    // to the second. It must therefore not depend on the event object once a handler has run.
    event->Raise();
    EXPECT_EQ(journal, (Journal{"killer", "after"}));
    EXPECT_FALSE(after.Connected());
}

TEST(Event, ARaiseFromAHandlerRunsEveryHandlerInsideIt) {
    Event<int> event;
    Journal journal;
    // Optional, so that resetting it destroys the Subscription and thereby removes the handler.
    std::optional<Subscription> dropped;
    Subscription a = event.Subscribe([&](int depth) {
        journal.push_back("a" + std::to_string(depth));
        if (depth == 0) {
            event.Raise(1);
        }
    });
    Subscription b = event.Subscribe([&](int depth) {
        journal.push_back("b" + std::to_string(depth));
        if (depth == 1) {
            dropped.reset(); // removed in the inner raise: the outer one skips it as well
        }
    });
    dropped = event.Subscribe([&](int depth) { journal.push_back("c" + std::to_string(depth)); });
    // The outer raise calls a with 0, which raises again with 1: a and b run, and b removes c
    // before its turn. Back in the outer raise b runs with 0 and c is skipped, giving a0, a1, b1,
    // b0.
    event.Raise(0);
    EXPECT_EQ(journal, (Journal{"a0", "a1", "b1", "b0"}));
    EXPECT_EQ(event.HandlerCount(), 2u);
}

TEST(Event, ABagUnsubscribesAllWhenClearedOrGone) {
    Event<> event;
    int calls = 0;
    {
        SubscriptionBag bag;
        bag += event.Subscribe([&] { ++calls; });
        bag.Add(event.Subscribe([&] { ++calls; }));
        EXPECT_EQ(bag.Size(), 2u);
        event.Raise();
        EXPECT_EQ(calls, 2);
        bag.Clear();
        event.Raise();
        EXPECT_EQ(calls, 2);
        // A cleared bag can be filled again; the end of the block then removes this handler
        // through the bag's destructor.
        bag += event.Subscribe([&] { ++calls; });
        event.Raise();
        EXPECT_EQ(calls, 3);
    }
    event.Raise();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(event.HandlerCount(), 0u);
}

// Others get a view: they subscribe through it (the raise reaches them), and a view kept after its
// event is gone subscribes nothing.
TEST(Event, AViewSubscribesToItsEventAndNothingOnceTheEventIsGone) {
    int calls = 0;
    // Lives outside the block, so the view copied into it is still there after the event has been
    // destroyed.
    std::optional<Platform::EventView<>> kept;
    {
        Platform::Event<> event;
        const Platform::EventView<> view = event;
        kept = view;
        Platform::Subscription s = view.Subscribe([&] { ++calls; });
        EXPECT_EQ(view.HandlerCount(), 1u);
        event.Raise();
        EXPECT_EQ(calls, 1);
    }
    // The view knows that its event is gone: it hands back a disconnected handle and counts no
    // handlers.
    Platform::Subscription late = kept->Subscribe([&] { ++calls; });
    EXPECT_FALSE(late.Connected());
    EXPECT_EQ(kept->HandlerCount(), 0u);
    static_assert(!std::is_constructible_v<Platform::Event<>&, Platform::EventView<>>, "a view cannot reach the raise");
}

} // namespace
