/*
 * Pins the JSON form of a result that holds a value and an error side by side. One test writes a
 * failed result, compares the exact text and parses it back; the other parses text that lacks the
 * error part.
 */
#include "sdk/core/Try.h"

#include "kiln/base/Json.h"
#include "sdk/core/CrossBool.h"
#include "sdk/core/records/DownloadError.h"

#include <gtest/gtest.h>

namespace {

using Brenn::Base::Boxed::CrossBool;
using Quillon::BrennSDK::Services::DownloadError;
using Quillon::BrennSDK::Services::Try;

using DownloadResult = Try<CrossBool, DownloadError>;

TEST(TryTest, DownloadResultRoundTripsThroughJson) {
    DownloadResult failed(false, DownloadError(DownloadError::Reason::FAILED, "disk full"));
    std::string text = System::Json::Serialize(failed);
    // The match is exact, so member order, spacing and the reason's number (FAILED is 1) are all
    // fixed.
    EXPECT_EQ(text, R"({"val":{"Value":false},"err":{"reason":1,"info":"disk full"}})");

    DownloadResult back = System::Json::Parse<DownloadResult>(text);
    EXPECT_FALSE(back.val.Value);
    EXPECT_EQ(back.err.ErrorReason, DownloadError::Reason::FAILED);
    EXPECT_EQ(back.err.Info, "disk full");
}

TEST(TryTest, MissingMembersLeaveBlankParts) {
    DownloadResult done = System::Json::Parse<DownloadResult>(R"({"val":{"Value":true}})");
    EXPECT_TRUE(done.val.Value);
    // An absent err also reads as CANCEL, so the reason alone cannot show that an error was given.
    EXPECT_EQ(done.err.ErrorReason, DownloadError::Reason::CANCEL);
    EXPECT_FALSE(done.err.Info.has_value());
}

} // namespace
