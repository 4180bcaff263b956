/*
 * Checks the payload that BigDataPayHelper holds in static state during a pay flow: setting merges
 * two maps into a new one, getting hands it out, and cleaning returns the state to null. Because
 * the state outlives a test, the fixture cleans it after each.
 */
#include "sdk/core/BigDataPayHelper.h"

#include <gtest/gtest.h>

namespace {

using Quillon::BrennSDK::Native::Server::Svimpl::Tools::BigDataPayHelper;
using Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload;

class BigDataPayHelperTest : public ::testing::Test {
protected:
    void TearDown() override { BigDataPayHelper::CleanEventPayload(); }
};

TEST_F(BigDataPayHelperTest, NothingIsHeldOutsideAPayFlow) { EXPECT_EQ(BigDataPayHelper::GetEventPayload(), nullptr); }

// Six input entries become four: app_key occurs in both maps and the bigData value wins, and
// customerPayInfo is dropped.
TEST_F(BigDataPayHelperTest, BigDataKeysWinAndTheCustomerCardIsLeftOut) {
    EventPayload event{{"device_id", "d1"}, {"app_key", "k"}, {"client_version", "1.0"}};
    EventPayload bigData{{"app_key", "override"}, {"customerPayInfo", {{"title", "t"}}}, {"amount", 6}};
    BigDataPayHelper::SetEventPayload(&event, &bigData);

    auto payload = BigDataPayHelper::GetEventPayload();
    ASSERT_NE(payload, nullptr);
    EXPECT_EQ(payload->size(), 4u);
    EXPECT_EQ(payload->at("device_id"), "d1");
    EXPECT_EQ(payload->at("app_key"), "override");
    EXPECT_EQ(payload->at("amount"), 6);
    EXPECT_EQ(payload->count("customerPayInfo"), 0u);

    // The stored map is a new one: later changes to the inputs don't reach it.
    event["device_id"] = "changed";
    EXPECT_EQ(BigDataPayHelper::GetEventPayload()->at("device_id"), "d1");
}

// Null inputs count as empty maps, and the flow still counts as started: the result is an empty
// map, not the null that means no flow.
TEST_F(BigDataPayHelperTest, EitherPayloadMayBeMissing) {
    EventPayload bigData{{"customerPayInfo", "x"}};
    BigDataPayHelper::SetEventPayload(nullptr, &bigData);
    ASSERT_NE(BigDataPayHelper::GetEventPayload(), nullptr);
    EXPECT_TRUE(BigDataPayHelper::GetEventPayload()->empty());

    BigDataPayHelper::SetEventPayload(nullptr, nullptr);
    EXPECT_TRUE(BigDataPayHelper::GetEventPayload()->empty());
}

TEST_F(BigDataPayHelperTest, ASecondFlowReplacesAndCleaningClears) {
    EventPayload first{{"order", "a"}};
    EventPayload second{{"order", "b"}};
    BigDataPayHelper::SetEventPayload(&first, nullptr);
    // Held across the replacement on purpose: the second flow must store another map, not rewrite
    // this one.
    auto held = BigDataPayHelper::GetEventPayload();
    BigDataPayHelper::SetEventPayload(&second, nullptr);
    EXPECT_EQ(BigDataPayHelper::GetEventPayload()->at("order"), "b");
    EXPECT_EQ(held->at("order"), "a") << "a reader keeps the map it was given";

    BigDataPayHelper::CleanEventPayload();
    EXPECT_EQ(BigDataPayHelper::GetEventPayload(), nullptr);
}

} // namespace
