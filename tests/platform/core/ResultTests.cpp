// A result holds a value or the error saying why not; asking it for the other is misuse.

#include "platform/core/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using Platform::Failure;
using Platform::InvalidOperationError;
using Platform::Result;

namespace {

Result<int> Half(int n) {
    if (n % 2 != 0) {
        return Failure{std::to_string(n) + " is odd"};
    }
    return n / 2;
}

} // namespace

TEST(Result, HoldsTheValueOrTheErrorAndRefusesTheOther) {
    const Result<int> good = Half(8);
    ASSERT_TRUE(good.Ok());
    EXPECT_TRUE(static_cast<bool>(good));
    EXPECT_EQ(*good, 4);
    EXPECT_EQ(good.Value(), 4);
    EXPECT_THROW((void)good.Error(), InvalidOperationError);

    const Result<int> bad = Half(7);
    ASSERT_FALSE(bad.Ok());
    EXPECT_FALSE(static_cast<bool>(bad));
    EXPECT_EQ(bad.Error(), "7 is odd");
    EXPECT_THROW((void)bad.Value(), InvalidOperationError);
    EXPECT_THROW((void)*bad, InvalidOperationError);
}

// A string value and a string error are told apart by how they were made, not by their type.
TEST(Result, AStringValueIsNoError) {
    const Result<std::string> value = std::string("text");
    const Result<std::string> error = Failure{"why"};
    ASSERT_TRUE(value.Ok());
    EXPECT_EQ(*value, "text");
    ASSERT_FALSE(error.Ok());
    EXPECT_EQ(error.Error(), "why");
}

// A value that can only move comes out by moving the result; an error of another type says more
// than a message.
TEST(Result, MovesItsValueOutAndCarriesAnyErrorType) {
    Result<std::unique_ptr<int>> owned = std::make_unique<int>(5);
    ASSERT_TRUE(owned.Ok());
    EXPECT_EQ(*owned.Value(), 5);
    EXPECT_EQ(owned->get() != nullptr, true);
    const std::unique_ptr<int> taken = std::move(owned).Value();
    EXPECT_EQ(*taken, 5);

    struct Place {
        int line = 0;
        int column = 0;
    };
    const Result<int, Place> placed = Failure{Place{3, 9}};
    ASSERT_FALSE(placed.Ok());
    EXPECT_EQ(placed.Error().line, 3);
    EXPECT_EQ(placed.Error().column, 9);
}

TEST(Result, NothingToGiveBackButAFailure) {
    const Result<void> done;
    EXPECT_TRUE(done.Ok());
    EXPECT_THROW((void)done.Error(), InvalidOperationError);
    const Result<void> failed = Failure{"the disk is full"};
    ASSERT_FALSE(failed.Ok());
    EXPECT_EQ(failed.Error(), "the disk is full");
}
