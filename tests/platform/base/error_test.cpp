/*
 * Pins down how Result carries either a value or a failure message, using two small makers that
 * succeed or fail on request. A failure can be tested and read through error(), or turned into an
 * exception by value().
 */
#include "platform/base/error.h"

#include <memory>

#include <gtest/gtest.h>

namespace engine {
namespace {

Result<std::unique_ptr<int>> Make(bool fail) {
    if (fail)
        return Failure{"cannot make the number"};
    return std::make_unique<int>(7);
}

Result<> Check(bool fail) {
    if (fail)
        return Failure{"the check failed"};
    return {};
}

TEST(Result, HoldsAMoveOnlyValueOrTheFailure) {
    Result<std::unique_ptr<int>> made = Make(false);
    ASSERT_TRUE(made);
    // A success answers error() with an empty text, so asking is allowed either way.
    EXPECT_EQ(made.error(), "");
    EXPECT_EQ(**made, 7);
    // A unique_ptr cannot be copied, so the Result itself is moved from to release it.
    const std::unique_ptr<int> taken = *std::move(made);
    EXPECT_EQ(*taken, 7);

    const Result<std::unique_ptr<int>> failed = Make(true);
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.error(), "cannot make the number");
}

// A caller to whom the failure is a fault gets it as an engine::Error with the same message.
TEST(Result, AskingAFailureForItsValueThrowsTheMessage) {
    const Result<std::unique_ptr<int>> failed = Make(true);
    try {
        (void)failed.value();
        FAIL() << "no exception";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "cannot make the number");
    }
    EXPECT_TRUE(Check(false));
    EXPECT_NO_THROW(Check(false).value());
    const Result<> checked = Check(true);
    EXPECT_EQ(checked.error(), "the check failed");
    EXPECT_THROW(checked.value(), Error);
}

}  // namespace
}  // namespace engine
