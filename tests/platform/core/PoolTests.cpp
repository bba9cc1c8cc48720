/*
 * Checks that an object pool hands released objects out again, limits how many it keeps, refuses a
 * double release and destroys the kept ones when cleared. The fixture passes in callbacks that
 * write each create, get, release and destroy to a journal, so the tests can compare the exact
 * order of calls as well as the counts. The pool handles raw pointers, while the fixture owns the
 * items behind them.
 */
#include "platform/core/Errors.h"
#include "platform/core/ObjectPool.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using Platform::InvalidOperationError;
using Platform::ObjectPool;

namespace {

struct Item {
    int id;
    bool active = false;
};

// Items are owned by the test; the pool hands out pointers, as the game pools scene objects.
struct PoolTest : ::testing::Test {
    // Holding each item by unique_ptr keeps its address fixed when the vector grows. Nothing is
    // removed during a test, so a pointer stays valid even after the destroy callback has run for
    // it.
    std::vector<std::unique_ptr<Item>> made;
    std::vector<std::string> journal;

    ObjectPool<Item*> MakePool(size_t maxSize = 10000) {
        ObjectPool<Item*>::Callbacks callbacks;
        callbacks.create = [this] {
            // The size is read before the push, so ids count up from 0 and equal the item's index
            // here.
            made.push_back(std::make_unique<Item>(Item{static_cast<int>(made.size())}));
            journal.push_back("create " + std::to_string(made.back()->id));
            return made.back().get();
        };
        callbacks.onGet = [this](Item* i) {
            i->active = true;
            journal.push_back("get " + std::to_string(i->id));
        };
        callbacks.onRelease = [this](Item* i) {
            i->active = false;
            journal.push_back("release " + std::to_string(i->id));
        };
        callbacks.onDestroy = [this](Item* i) { journal.push_back("destroy " + std::to_string(i->id)); };
        return ObjectPool<Item*>(std::move(callbacks), true, 2, maxSize);
    }
};

TEST_F(PoolTest, GetReusesWhatWasReleased) {
    auto pool = MakePool();
    Item* a = pool.Get();
    Item* b = pool.Get();
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->active);
    EXPECT_EQ(pool.CountAll(), 2u);
    EXPECT_EQ(pool.CountActive(), 2u);

    pool.Release(a);
    EXPECT_FALSE(a->active);
    EXPECT_EQ(pool.CountInactive(), 1u);
    EXPECT_EQ(pool.CountActive(), 1u);
    EXPECT_EQ(pool.Get(), a);
    EXPECT_TRUE(a->active);
    EXPECT_EQ(pool.CountAll(), 2u);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"create 0", "get 0", "create 1", "get 1", "release 0", "get 0"}));
}

TEST_F(PoolTest, KeepsAtMostMaxSizeAndDestroysTheRest) {
    auto pool = MakePool(2);
    std::vector<Item*> out;
    for (int i = 0; i < 4; ++i) {
        out.push_back(pool.Get());
    }
    // Cleared so that only the releases are compared. Items 0 and 1 fill the two places; 2 and 3
    // still get their release call first and are then destroyed, which brings CountAll from 4 down
    // to 2.
    journal.clear();
    for (Item* i : out) {
        pool.Release(i);
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"release 0", "release 1", "release 2", "destroy 2",
                                                 "release 3", "destroy 3"}));
    EXPECT_EQ(pool.CountInactive(), 2u);
    EXPECT_EQ(pool.CountAll(), 2u);

    // Only the kept ones come back; a fifth is made anew.
    journal.clear();
    const Item* x = pool.Get();
    const Item* y = pool.Get();
    const Item* z = pool.Get();
    EXPECT_TRUE((x == out[0] || x == out[1]) && (y == out[0] || y == out[1]) && x != y);
    EXPECT_EQ(z->id, 4);

    pool.Clear();
    EXPECT_EQ(pool.CountInactive(), 0u);
}

TEST_F(PoolTest, ReleasingTwiceIsAMisuse) {
    auto pool = MakePool();
    Item* a = pool.Get();
    pool.Release(a);
    journal.clear();
    try {
        pool.Release(a);
        FAIL() << "no exception";
    } catch (const InvalidOperationError& e) {
        EXPECT_STREQ(e.what(), "Trying to release an object that has already been released to the pool.");
    }
    // Nothing changed: no second release call, still one kept.
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(pool.CountInactive(), 1u);
    EXPECT_EQ(pool.Get(), a);
    EXPECT_EQ(pool.CountInactive(), 0u);
}

TEST_F(PoolTest, ClearDestroysTheKeptOnes) {
    auto pool = MakePool();
    Item* a = pool.Get();
    Item* b = pool.Get();
    Item* c = pool.Get();
    pool.Release(a);
    pool.Release(b);
    journal.clear();
    // Only the two kept items are destroyed, in the order they were released. The one still out
    // goes on counting as active and can be released and reused afterwards.
    pool.Clear();
    EXPECT_EQ(journal, (std::vector<std::string>{"destroy 0", "destroy 1"}));
    EXPECT_EQ(pool.CountAll(), 1u);
    EXPECT_EQ(pool.CountActive(), 1u);
    pool.Release(c);
    EXPECT_EQ(pool.Get(), c);
}

} // namespace
