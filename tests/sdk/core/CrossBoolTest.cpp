/*
 * Checks that CrossBool can stand in for a plain bool in C++ and that it and CrossVoid travel as
 * JSON objects.
 */
#include "sdk/core/CrossBool.h"

#include "kiln/base/Json.h"
#include "sdk/core/CrossVoid.h"

#include <gtest/gtest.h>

namespace {

using Brenn::Base::Boxed::CrossBool;
using Brenn::Base::Boxed::CrossVoid;

CrossBool Answer(bool value) { return value; } // implicit from bool

TEST(CrossBoolTest, StandsDirectlyInAConditionBothWays) {
    CrossBool yes = Answer(true);
    CrossBool no = Answer(false);
    EXPECT_TRUE(yes.Value);
    EXPECT_FALSE(no.Value);
    // Both values are tried because a conversion that ignored Value and was always true would pass
    // with yes alone.
    if (yes) SUCCEED(); else ADD_FAILURE() << "true value read as false";
    if (no) ADD_FAILURE() << "false value read as true";
    EXPECT_TRUE(!no);
    EXPECT_FALSE(!yes);
}

TEST(CrossBoolTest, BoxedResultsTravelAsJsonObjects) {
    EXPECT_EQ(System::Json::Serialize(CrossBool(true)), R"({"Value":true})");
    EXPECT_FALSE(System::Json::Parse<CrossBool>(R"({"Value":false})").Value);
    // Unknown members are skipped when parsing, so a sender may add fields without breaking the
    // reader.
    EXPECT_TRUE(System::Json::Parse<CrossBool>(R"({"Value":true,"other":1})").Value);
    EXPECT_EQ(System::Json::Serialize(CrossVoid()), "{}");
    EXPECT_NO_THROW(System::Json::Parse<CrossVoid>(R"({"x":1})"));
}

} // namespace
