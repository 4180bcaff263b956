/*
 * Checks how an SDK error is filled from a description, which may be a text, a code, another
 * error, an exception pointer or any object with a text. The one-argument form sets or copies
 * fields and leaves Code at 0 if the description brings none. The two-argument form wraps: code
 * and message of the inner error move down to SubCode and SubMsg, its trace id is taken over, and
 * a missing main code becomes the unknown code. A new GUID serves as trace id when no SDK or
 * native error supplies one, with one exception when wrapping an error that has none.
 */
#include "sdk/core/SDKError.h"

#include "sdk/core/ErrorCodes.h"
#include "sdk/core/errors/AdError.h"
#include "sdk/core/errors/SocialError.h"
#include "sdk/core/errors/UCenterError.h"

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>
#include <string>

namespace {

using Brenn::Base::NativeEx;
using namespace Quillon::BrennSDK::Native::Server::Sverror;

constexpr int32_t UnknownCode = main::business::common::unknown_error;

// Tests the shape alone: lower-case hex in groups of 8-4-4-4-12. Ids given by hand, such as
// "trace-42", do not match, so a match shows that the id was generated.
bool IsFreshTraceId(const std::optional<std::string>& traceId) {
    static const std::regex guid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    return traceId && std::regex_match(*traceId, guid);
}

// An arbitrary record the game might hand over as a description.
struct Reward {
    int amount = 0;
    // This text ends up as the error's Message: amount 3 gives "Reward{3}".
    std::string ToString() const { return "Reward{" + std::to_string(amount) + "}"; }
};

TEST(SDKErrorTest, TextDescriptionSetsOnlyTheMessage) {
    SocialError error("不支持");
    EXPECT_EQ(error.Message, "不支持");
    EXPECT_EQ(error.Code, 0) << "the one-argument form applies no default code";
    EXPECT_EQ(error.SubCode, 0);
    EXPECT_FALSE(error.payload.has_value());
    EXPECT_TRUE(IsFreshTraceId(error.TraceId));
}

TEST(SDKErrorTest, CodeDescriptionSetsOnlyTheCode) {
    SDKError error(int32_t{903002});
    EXPECT_EQ(error.Code, 903002);
    EXPECT_FALSE(error.Message.has_value());
    EXPECT_TRUE(IsFreshTraceId(error.TraceId));
}

TEST(SDKErrorTest, SdkErrorDescriptionIsCopiedWithItsPayloadAndTraceId) {
    UCenterError source = UCenterError::CreatUenterError(342, "token expired", "trace-42");
    source.SubCode = 5;
    source.SetPayload("raw body");

    // The explicit ErrorDescription sends the source through the description path, where a bare
    // source could select ordinary copy construction.
    SDKError copy{ErrorDescription(source)};
    EXPECT_EQ(copy.Code, 342);
    EXPECT_EQ(copy.Message, "token expired");
    EXPECT_EQ(copy.SubCode, 5);
    // Nothing here sets SubMsg by hand. The factory already put the message there too, and the
    // copy carries it over.
    EXPECT_EQ(copy.SubMsg, "token expired");
    EXPECT_EQ(copy.TraceId, "trace-42");
    EXPECT_EQ(copy.payload, "raw body");
}

TEST(SDKErrorTest, NativeExDescriptionIsCopiedWithoutPayload) {
    NativeEx native = NativeEx::CreateNativeEx(R"({"code":7,"message":"m","sub_code":8,"sub_message":"s"})");
    SDKError copy{ErrorDescription(native)};
    EXPECT_EQ(copy.Code, 7);
    EXPECT_EQ(copy.Message, "m");
    EXPECT_EQ(copy.SubCode, 8);
    EXPECT_EQ(copy.SubMsg, "s");
    EXPECT_FALSE(copy.payload.has_value());
    EXPECT_TRUE(IsFreshTraceId(copy.TraceId)) << "the native error had none";
}

TEST(SDKErrorTest, AnyOtherObjectBecomesAnUnknownErrorWithItsText) {
    // An object that is no error gets the unknown code. Its text becomes the Message and a fixed
    // text becomes the payload.
    AdError error(Reward{3});
    EXPECT_EQ(error.Code, UnknownCode);
    EXPECT_EQ(error.Message, "Reward{3}");
    EXPECT_EQ(error.payload, "未知异常");
    EXPECT_TRUE(IsFreshTraceId(error.TraceId));

    SDKError fromException{ErrorDescription(std::make_exception_ptr(std::runtime_error("disk full")))};
    EXPECT_EQ(fromException.Code, UnknownCode);
    ASSERT_TRUE(fromException.Message.has_value());
    // Looks for the text inside Message, so other words around it are allowed.
    EXPECT_NE(fromException.Message->find("disk full"), std::string::npos);
    EXPECT_EQ(fromException.payload, "未知异常");
}

TEST(SDKErrorTest, ExceptionPointerToAnSdkErrorIsCopiedLikeTheError) {
    auto inner = std::make_exception_ptr(AdError::NoAdCacheError());
    SDKError copy{ErrorDescription(inner)};
    EXPECT_EQ(copy.Code, main::business::ad::ad_not_ready);
    // The pointer is followed to the error it holds, so the copy shares that error's trace id and
    // gets no new one.
    EXPECT_EQ(copy.TraceId, Brenn::Base::AsNativeEx(inner)->TraceId);
}

TEST(SDKErrorTest, NoDescriptionLeavesTheFieldsEmpty) {
    SDKError error(nullptr);
    EXPECT_EQ(error.Code, 0);
    EXPECT_FALSE(error.Message.has_value());
    EXPECT_TRUE(IsFreshTraceId(error.TraceId));

    // Passing an inner exception, even an empty one, selects the wrapping form. That is why Code
    // is the unknown code here and 0 above.
    SDKError wrapped(nullptr, std::exception_ptr());
    EXPECT_EQ(wrapped.Code, UnknownCode);
}

TEST(SDKErrorTest, EveryErrorGetsItsOwnTraceId) {
    SDKError first(int32_t{1});
    SDKError second(int32_t{1});
    EXPECT_NE(first.TraceId, second.TraceId);
}

TEST(SDKErrorTest, WrappingAnSdkErrorMovesItsCodeAndMessageDownAndKeepsItsTraceId) {
    auto inner = std::make_exception_ptr(UCenterError::CreatUenterError(342, "token expired", "trace-42"));
    // The given 902002 stays the main code, and the inner 342 moves down to SubCode with its
    // message.
    SDKError error(int32_t{902002}, inner);
    EXPECT_EQ(error.Code, 902002);
    EXPECT_EQ(error.SubCode, 342);
    EXPECT_EQ(error.SubMsg, "token expired");
    EXPECT_EQ(error.TraceId, "trace-42");
}

TEST(SDKErrorTest, WrappingCopiesAMissingInnerTraceIdAsMissing) {
    // This JSON names no trace_id. Wrapping copies that absence, so the outer error ends with no
    // id instead of a new one.
    auto inner = std::make_exception_ptr(NativeEx::CreateNativeEx(R"({"code":11001,"message":"offline"})"));
    SDKError error(int32_t{904003}, inner);
    EXPECT_EQ(error.SubCode, 11001);
    EXPECT_EQ(error.SubMsg, "offline");
    EXPECT_FALSE(error.TraceId.has_value());
}

TEST(SDKErrorTest, WrappingAPlainExceptionContributesNothing) {
    SDKError error(int32_t{901999}, std::make_exception_ptr(std::runtime_error("boom")));
    EXPECT_EQ(error.Code, 901999);
    EXPECT_EQ(error.SubCode, 0);
    EXPECT_FALSE(error.SubMsg.has_value());
    EXPECT_TRUE(IsFreshTraceId(error.TraceId));
    // The plain exception is not even kept as inner exception, so its text cannot be reached from
    // this error.
    EXPECT_FALSE(error.InnerException());
}

TEST(SDKErrorTest, WrappingGivesAMissingMainCodeTheUnknownCode) {
    // A text brings no code, so Code would be 0. Wrapping replaces that with the unknown code and
    // leaves the text alone.
    SDKError error("only a text", std::make_exception_ptr(std::runtime_error("boom")));
    EXPECT_EQ(error.Code, UnknownCode);
    EXPECT_EQ(error.Message, "only a text");
}

TEST(SDKErrorTest, ThreeLayersKeepTheLowestTraceId) {
    auto lowest = std::make_exception_ptr(UCenterError::CreatUenterError(342, "expired", "root-trace"));
    // The id climbs one layer at a time: middle takes "root-trace" from lowest, and top takes it
    // from middle. SubCode reaches down just one layer, so top shows 902002 and not 342.
    auto middle = std::make_exception_ptr(SDKError(int32_t{902002}, lowest));
    SDKError top(int32_t{901003}, middle);
    EXPECT_EQ(top.TraceId, "root-trace");
    EXPECT_EQ(top.SubCode, 902002);
}

TEST(SDKErrorTest, DescriptionShowsNullTextsAsEmpty) {
    SDKError error(int32_t{903004});
    error.Message = "广告播放失败了";
    // Replaces the generated id, which differs on every run, so that the whole description can be
    // compared.
    error.TraceId = "t-9";
    EXPECT_EQ(error.GetDescription(), "code=903004,msg=广告播放失败了,subCode=0,subMsg=,traceId=t-9");

    SDKError blank(nullptr);
    // Even an error without a description gets an id, so it has to be removed to show the empty
    // case.
    blank.TraceId.reset();
    EXPECT_EQ(blank.GetDescription(), "code=0,msg=,subCode=0,subMsg=,traceId=");

    SDKError negative(int32_t{-1});
    negative.SubCode = -2;
    negative.TraceId = "x";
    EXPECT_EQ(negative.GetDescription(), "code=-1,msg=,subCode=-2,subMsg=,traceId=x");
}

TEST(SDKErrorTest, ErrorsStayCatchableAsNativeEx) {
    try {
        throw AdError::ParamError();
    } catch (const NativeEx& error) {
        EXPECT_EQ(error.Code, main::business::ad::ad_param_error);
        // Catching by reference to the base keeps the real type, so TypeName still reports the
        // derived error.
        EXPECT_STREQ(error.TypeName(), "Quillon.BrennSDK.Native.Server.Sverror.AdError");
    }
}

} // namespace
