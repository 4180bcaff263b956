/*
 * Checks the error factories of the SDK through two tables, one for calls without a cause and one
 * for calls that wrap one. A test runs each row's maker, reaches the SDKError inside the returned
 * exception_ptr and compares the facts fixed for that row before the fields that depend on the
 * cause. The wrapping table runs twice, once with an SDK error as the cause and once with a
 * std::runtime_error, so the two outcomes for SubCode, SubMsg and TraceId can be compared. The
 * last three tests build single errors for rules the tables do not cover: the length of a track
 * id, a code supplied by the server, and catching by type.
 */
#include "sdk/core/errors/AccountError.h"
#include "sdk/core/errors/AdError.h"
#include "sdk/core/errors/CloudStorageError.h"
#include "sdk/core/errors/GatewayError.h"
#include "sdk/core/errors/InitError.h"
#include "sdk/core/errors/LoginError.h"
#include "sdk/core/errors/PayError.h"
#include "sdk/core/errors/SocialError.h"
#include "sdk/core/errors/TranslateError.h"
#include "sdk/core/errors/UCenterError.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace Quillon::BrennSDK::Native::Server::Sverror;

// An absent text gives false, because `text` is tested before it is dereferenced. Only lowercase
// hex digits in groups of 8-4-4-4-12 match, so an uppercase or braced GUID fails, and so does a
// carried id such as "trace-from-centre".
bool IsGuid(const std::optional<std::string>& text) {
    // Static, so the pattern is compiled once and not again for every table row.
    static const std::regex guid("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$");
    return text && std::regex_match(*text, guid);
}

// Thrown and rethrown as the error object itself, so the type is checked too.
template <class E>
std::exception_ptr Raise(E error) {
    // The stored exception has the static type E, which is deduced from what the factory returns.
    // With a base class as the parameter type the object would be sliced and the type checks below
    // would lose their meaning.
    return std::make_exception_ptr(std::move(error));
}

// One row: `make` is called inside the test loop, under the row's SCOPED_TRACE, and the other
// fields are the expected results. `name` is only a label for failure output, which is why it can
// read "SocialPlatformNotFound(null)".
struct FactoryCase {
    const char* name;
    std::function<std::exception_ptr()> make;
    int32_t code;
    std::string message;
    const char* typeName;
};

// Expected results of TypeName(). They are separated by dots, not by `::`, so they cannot be
// derived from the C++ names and have to be changed by hand if a type name changes.
const char* const LoginType = "Quillon.BrennSDK.Native.Server.Sverror.LoginError";
const char* const AccountType = "Quillon.BrennSDK.Native.Server.Sverror.AccountError";
const char* const AdType = "Quillon.BrennSDK.Native.Server.Sverror.AdError";
const char* const GatewayType = "Quillon.BrennSDK.Native.Server.Sverror.GatewayError";
const char* const InitType = "Quillon.BrennSDK.Native.Server.Sverror.InitError";
const char* const PayType = "Quillon.BrennSDK.Native.Server.Sverror.PayError";
const char* const SocialType = "Quillon.BrennSDK.Native.Server.Sverror.SocialError";
const char* const TranslateType = "Quillon.BrennSDK.Native.Server.Sverror.TranslateError";
const char* const CloudType = "Quillon.BrennSDK.Native.Server.Sverror.CloudStorageError";

// Factories without a cause.
std::vector<FactoryCase> PlainFactories() {
    // LoginGatewayError and AccountGatewayError stand in both tables because they can be called
    // with or without a cause. SocialPlatformNotFound has two rows: "Facebook" is inserted into
    // the middle of the message, while nullopt inserts nothing and leaves the rest of the sentence
    // unchanged.
    return {
        {"LoginGatewayError", [] { return Raise(LoginError::LoginGatewayError()); }, 901004, "SDK向网关发起请求时，网络出现了异常", LoginType},
        {"UserNotLogin", [] { return Raise(AccountError::UserNotLogin()); }, 902001, "用户尚未登录!", AccountType},
        {"RefreshTokenInvalid", [] { return Raise(AccountError::RefreshTokenInvalid()); }, 902003, "调用快速登录接口时，本地缓存的授权信息出现异常", AccountType},
        {"IllegalArgumentsError", [] { return Raise(AccountError::IllegalArgumentsError()); }, 902020, "调用接口时，传入的参数无法使用", AccountType},
        {"AccountGatewayError", [] { return Raise(AccountError::AccountGatewayError()); }, 902005, "SDK向网关发起请求时，网络出现了异常", AccountType},
        {"SocialPlatformNotFound", [] { return Raise(AccountError::SocialPlatformNotFound("Facebook")); }, 902006, "调用与第三方平台操作相关的接口时，传入的第三方平台信息Facebook不存在!", AccountType},
        {"SocialPlatformNotFound(null)", [] { return Raise(AccountError::SocialPlatformNotFound(std::nullopt)); }, 902006, "调用与第三方平台操作相关的接口时，传入的第三方平台信息不存在!", AccountType},
        {"UserNotUnregister", [] { return Raise(AccountError::UserNotUnregister()); }, 902017, "用户不是注销状态", AccountType},
        {"ParamError", [] { return Raise(AdError::ParamError()); }, 903001, "客户端调用接口时，传参存在问题", AdType},
        {"NoAdCacheError", [] { return Raise(AdError::NoAdCacheError()); }, 903002, "广告还未准备完成", AdType},
        {"CancleWatchError", [] { return Raise(AdError::CancleWatchError()); }, 903005, "用户取消观看广告", AdType},
        {"GatewayParamError", [] { return Raise(GatewayError::GatewayParamError()); }, 904001, "网络请求参数错误", GatewayType},
        {"GatewayConnectFailed", [] { return Raise(GatewayError::GatewayConnectFailed()); }, 904002, "SDK连接网关失败了", GatewayType},
        {"GatewayRequestFailed", [] { return Raise(GatewayError::GatewayRequestFailed()); }, 904003, "网络请求失败了", GatewayType},
        {"PrivacyError", [] { return Raise(InitError::PrivacyError()); }, 905002, "用户拒绝授权用户协议或隐私政策", InitType},
        {"InitSDKError", [] { return Raise(InitError::InitSDKError()); }, 905004, "初始化sdk失败", InitType},
        {"PayArgumentsError", [] { return Raise(PayError::PayArgumentsError()); }, 906001, "调用接口时，传参存在问题", PayType},
        {"UserNotLoginError", [] { return Raise(PayError::UserNotLoginError()); }, 906002, "调用支付相关接口时，用户还未登录", PayType},
        {"CreatOrderError", [] { return Raise(PayError::CreatOrderError()); }, 906007, "SDK向支付中心发起创建订单时，支付中心返回了失败的结果", PayType},
        {"PlantformPayError", [] { return Raise(PayError::PlantformPayError()); }, 906010, "SDK调用第三方支付接口进行支付时，发生了异常", PayType},
        {"CancelPay", [] { return Raise(PayError::CancelPay()); }, 906011, "用户取消支付", PayType},
        {"LoadFailed", [] { return Raise(SocialError::LoadFailed()); }, 901001, "网页加载失败", SocialType},
        {"CancelLogin", [] { return Raise(SocialError::CancelLogin()); }, 901002, "用户取消社交登录授权", SocialType},
    };
}

// Factories taking a cause, given `cause`.
std::vector<FactoryCase> WrappingFactories(std::exception_ptr cause) {
    // Each lambda copies the exception_ptr, and the copies share one exception object, so the rows
    // stay valid after the parameter is gone. The code of GatewayUnknowError, 2199999, lies
    // outside the 904xxx run of the other gateway rows, so codes cannot be worked out from the
    // error class.
    return {
        {"LoginGatewayError", [=] { return Raise(LoginError::LoginGatewayError(cause)); }, 901004, "SDK向网关发起请求时，网络出现了异常", LoginType},
        {"UserCenterError", [=] { return Raise(LoginError::UserCenterError(cause)); }, 901003, "用户中心错误码", LoginType},
        {"LoginError.UnknowError", [=] { return Raise(LoginError::UnknowError(cause)); }, 901999, "登录时发生未知错误", LoginType},
        {"AccountrUCenterError", [=] { return Raise(AccountError::AccountrUCenterError(cause)); }, 902002, "用户中心错误码", AccountType},
        {"AccountGatewayError", [=] { return Raise(AccountError::AccountGatewayError(cause)); }, 902005, "SDK向网关发起请求时，网络出现了异常", AccountType},
        {"AccountError.UnknowError", [=] { return Raise(AccountError::UnknowError(cause)); }, 902999, "登录时发生未知错误", AccountType},
        {"PlayError", [=] { return Raise(AdError::PlayError(cause)); }, 903004, "广告播放失败了", AdType},
        {"GatewayUnknowError", [=] { return Raise(GatewayError::GatewayUnknowError(cause)); }, 2199999, "网关连接未知错误", GatewayType},
        {"CreatOrderGatewayError", [=] { return Raise(PayError::CreatOrderGatewayError(cause)); }, 906009, "创建订单时，网关请求出现了异常", PayType},
        {"PayUnknownError", [=] { return Raise(PayError::PayUnknownError(cause)); }, 906999, "支付发生了未知异", PayType},
        {"TranslateError.Error", [=] { return Raise(TranslateError::Error(cause)); }, 911001, "翻译出错", TranslateType},
        {"CloudStorageError.Error", [=] { return Raise(CloudStorageError::Error(cause)); }, 913001, "云储存失败", CloudType},
    };
}

// The facts that do not depend on the cause, checked by all three table tests. EXPECT is used
// throughout, so a wrong code does not hide a wrong message in the same row.
void ExpectFixedFacts(const FactoryCase& c, const SDKError& error) {
    EXPECT_EQ(error.Code, c.code);
    EXPECT_EQ(error.Message, c.message);
    // Compares the characters; EXPECT_EQ on two `const char*` would compare addresses.
    EXPECT_STREQ(error.TypeName(), c.typeName);
    EXPECT_FALSE(error.payload.has_value());
}

// The returned reference is reached through the exception_ptr and does not own anything. That is
// why the tests keep `raised` in a local variable while they read the error.
const SDKError& AsSdkError(const std::exception_ptr& error) {
    const auto* sdkError = dynamic_cast<const SDKError*>(Brenn::Base::AsNativeEx(error));
    // ASSERT macros need a function returning void, so a wrong type is reported by throwing. That
    // fails the test and skips the rows after it. The null check covers both an exception that
    // yields no object and one of an unrelated type.
    if (sdkError == nullptr) throw std::logic_error("not an SDKError");
    return *sdkError;
}

// Without a cause SubCode is 0 and SubMsg is absent, not empty. Only the shape of the generated id
// is checked, not that two ids differ.
TEST(ErrorFactoryTest, FactoriesWithoutCauseSetCodeMessageAndAFreshTraceId) {
    for (const auto& c : PlainFactories()) {
        SCOPED_TRACE(c.name);
        auto raised = c.make();
        const SDKError& error = AsSdkError(raised);
        ExpectFixedFacts(c, error);
        EXPECT_EQ(error.SubCode, 0);
        EXPECT_FALSE(error.SubMsg.has_value());
        EXPECT_TRUE(IsGuid(error.TraceId));
    }
}

// The cause's code moves down one level: PayUnknownError around this cause has Code 906999 and
// SubCode 342, with "token expired" as SubMsg. The wrapper's own Message stays the one in the
// table, and the trace id is carried over, not generated anew.
TEST(ErrorFactoryTest, FactoriesWithAnSdkCauseTakeItsCodeMessageAndTraceId) {
    auto cause = std::make_exception_ptr(UCenterError::CreatUenterError(342, "token expired", "trace-from-centre"));
    for (const auto& c : WrappingFactories(cause)) {
        SCOPED_TRACE(c.name);
        auto raised = c.make();
        const SDKError& error = AsSdkError(raised);
        ExpectFixedFacts(c, error);
        EXPECT_EQ(error.SubCode, 342);
        EXPECT_EQ(error.SubMsg, "token expired");
        EXPECT_EQ(error.TraceId, "trace-from-centre");
    }
}

// The text of a cause that is no SDKError is not copied: "socket reset" appears neither in Message
// nor in SubMsg, and the trace id is generated as if there were no cause.
TEST(ErrorFactoryTest, FactoriesWithAPlainCauseKeepSubFieldsEmpty) {
    auto cause = std::make_exception_ptr(std::runtime_error("socket reset"));
    for (const auto& c : WrappingFactories(cause)) {
        SCOPED_TRACE(c.name);
        auto raised = c.make();
        const SDKError& error = AsSdkError(raised);
        ExpectFixedFacts(c, error);
        EXPECT_EQ(error.SubCode, 0);
        EXPECT_FALSE(error.SubMsg.has_value());
        EXPECT_TRUE(IsGuid(error.TraceId));
    }
}

TEST(ErrorFactoryTest, UserCenterErrorTakesTheTrackIdOnlyFromTwoCharacters) {
    UCenterError oneChar = UCenterError::CreatUenterError(500, "busy", "x");
    EXPECT_TRUE(IsGuid(oneChar.TraceId));
    // This character takes three bytes in UTF-8, so a rule based on std::string::size() would see
    // a length of 3 and accept it as a track id.
    UCenterError oneWideChar = UCenterError::CreatUenterError(500, "busy", "踪");
    EXPECT_TRUE(IsGuid(oneWideChar.TraceId)) << "one character, however many bytes";
    UCenterError noTrack = UCenterError::CreatUenterError(500, "busy", std::nullopt);
    EXPECT_TRUE(IsGuid(noTrack.TraceId));

    // Two characters is the shortest id accepted, and it is taken as it stands without having to
    // look like a GUID.
    UCenterError twoChars = UCenterError::CreatUenterError(500, "busy", "ab");
    EXPECT_EQ(twoChars.TraceId, "ab");
    EXPECT_EQ(twoChars.Code, 500);
    EXPECT_EQ(twoChars.Message, "busy");
    // The text goes into both Message and SubMsg, whereas the code goes into Code only and leaves
    // SubCode at 0.
    EXPECT_EQ(twoChars.SubMsg, "busy");
    EXPECT_EQ(twoChars.SubCode, 0);

    // Leaving out the third argument has the same effect as passing nullopt: an id is generated.
    UCenterError untracked = UCenterError::CreatUenterError(342, "expired");
    EXPECT_EQ(untracked.Code, 342);
    EXPECT_EQ(untracked.SubMsg, "expired");
    EXPECT_TRUE(IsGuid(untracked.TraceId));
}

// Unlike CloudStorageError::Error, which has the fixed code 913001, SendError takes Code and
// Message from its arguments. SubMsg stays absent here, while CreatUenterError repeats its text
// there.
TEST(ErrorFactoryTest, CloudStorageSendErrorUsesTheServersCode) {
    CloudStorageError error = CloudStorageError::SendError(7, "quota exceeded");
    EXPECT_EQ(error.Code, 7);
    EXPECT_EQ(error.Message, "quota exceeded");
    EXPECT_EQ(error.SubCode, 0);
    EXPECT_FALSE(error.SubMsg.has_value());
    EXPECT_TRUE(IsGuid(error.TraceId));
}

// Rethrows for real instead of inspecting the pointer, so the handler is chosen by type as in
// calling code. The runtime_error is only the cause and must not be what arrives.
TEST(ErrorFactoryTest, GatewayUnknowErrorStaysAGatewayErrorForTypeTests) {
    auto raised = Raise(GatewayError::GatewayUnknowError(std::make_exception_ptr(std::runtime_error("x"))));
    try {
        std::rethrow_exception(raised);
    } catch (const GatewayError& error) {
        EXPECT_EQ(error.Code, 2199999);
    } catch (...) {
        // Without this handler a wrong type would leave the test as an uncaught exception; here
        // the failure says what was expected.
        FAIL() << "not caught as GatewayError";
    }
}

} // namespace
