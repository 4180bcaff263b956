/*
 * Checks the two ways to build a ConvertEx, from a cause or from a text, and how the failed step
 * shows up in its message and its order field.
 */
#include "sdk/core/ConvertEx.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using Brenn::Base::ConvertEx;

TEST(ConvertExTest, CauseFormNamesTheStepAndKeepsTheCause) {
    auto cause = std::make_exception_ptr(std::runtime_error("bad json"));
    ConvertEx error(ConvertEx::Order::ToSingleObject, cause);
    EXPECT_STREQ(error.what(), "ToSingleObject");
    EXPECT_EQ(error.order, ConvertEx::Order::ToSingleObject);
    EXPECT_EQ(error.InnerException(), cause);
}

// The info goes into the message, and with no cause given the inner exception stays null.
TEST(ConvertExTest, TextFormNamesTheStepAndTheInfo) {
    ConvertEx error(ConvertEx::Order::ToArrayString, "arg 2 is a delegate");
    EXPECT_STREQ(error.what(), "order: ToArrayString, info: arg 2 is a delegate");
    EXPECT_EQ(error.order, ConvertEx::Order::ToArrayString);
    EXPECT_FALSE(error.InnerException());
}

TEST(ConvertExTest, StepNamesFollowTheEnumeration) {
    EXPECT_EQ(ConvertEx::OrderName(ConvertEx::Order::ToSingleString), "ToSingleString");
    EXPECT_EQ(ConvertEx::OrderName(ConvertEx::Order::ToObjectArray), "ToObjectArray");
    // A value without a name gives its number as text instead of an empty string.
    EXPECT_EQ(ConvertEx::OrderName(static_cast<ConvertEx::Order>(9)), "9");
}

} // namespace
