// Failures to (code, subCode) and their texts, and where each kind goes.

#include "FacadeTestSupport.h"

#include "sdk/facades/SdkHelper.h"

#include "sdk/core/NativeEx.h"
#include "sdk/core/errors/SocialError.h"

#include "kiln/base/Exceptions.h"

#include <gtest/gtest.h>

namespace {

using namespace FacadeTests;
using Marlo::SdkHelper;

// An error with the two codes it must turn into; a null exception_ptr is a valid input.
struct CodeRow {
    const char* name;
    std::exception_ptr error;
    int code;
    int subCode;
};

TEST(SdkHelperCodes, EveryFailureGivesCodesThatNeverReadAsSuccess) {
    // A code of 0 would read as success, so SDK errors whose code is 0 or unreadable become
    // 2199999 and keep their sub-code, as with 0,42 giving 2199999,42. Exceptions of other kinds,
    // and no exception at all, give -1,-1.
    const CodeRow rows[] = {
        {"sdk error", SdkError(905001, 7), 905001, 7},
        {"unreadable native text", std::make_exception_ptr(Brenn::Base::NativeEx::CreateNativeEx("not json")), 2199999, 0},
        {"error json without code", std::make_exception_ptr(Brenn::Base::NativeEx::CreateNativeEx("{}")), 2199999, 0},
        {"code 0 keeps its sub-code", SdkError(0, 42), 2199999, 42},
        {"social error from a text", std::make_exception_ptr(Quillon::BrennSDK::Native::Server::Sverror::SocialError(
                                         std::string("cancelled"))),
         2199999, 0},
        {"plain exception", std::make_exception_ptr(System::InvalidOperationException("x")), -1, -1},
        {"no error", nullptr, -1, -1},
    };
    for (const CodeRow& row : rows) {
        // Both outputs start at 0, the success value, so a code that GetErrCode left unwritten
        // would fail the row.
        int code = 0;
        int subCode = 0;
        SdkHelper::GetErrCode(row.error, code, subCode);
        EXPECT_EQ(code, row.code) << row.name;
        EXPECT_EQ(subCode, row.subCode) << row.name;
    }
}

TEST(SdkHelperCodes, MessagesKeepTheErrorsOwnValues) {
    // Empty native text still yields an error object, with code 0 and null texts.
    Brenn::Base::NativeEx empty("");
    // The message shows the error's real Code:0; the replacement by 2199999 applies to the
    // returned codes and not to the text.
    EXPECT_EQ(SdkHelper::GetExceptionMessage("L", std::make_exception_ptr(empty)),
              "L, Code:0, Message:null, SubCode:0, SubMsg:null, TraceId:null");
    // An exception that is no SDK error is described by its type name and message.
    EXPECT_EQ(SdkHelper::GetExceptionMessage("L", std::make_exception_ptr(System::ArgumentException("bad"))),
              "L, System.ArgumentException: bad");
    // With no error the label and its separator remain, so the text ends in a comma and a space.
    EXPECT_EQ(SdkHelper::GetExceptionMessage("L", nullptr), "L, ");
}

class SdkHelperReports : public FacadeFixture {};

TEST_F(SdkHelperReports, AsynchronousFailuresReachTelemetryAndTheWarningLogStartFailuresTheCatchLog) {
    int code = 0;
    int subCode = 0;
    // CatchFailure is the path for errors delivered after a call has started; it writes the same
    // text to telemetry and to the warning log.
    SdkHelper::CatchFailure("SdkX.Op", SdkError(904002, 3, "down"), code, subCode);
    ASSERT_EQ(sdkLog.messages.size(), 1u);
    EXPECT_EQ(sdkLog.messages[0], "SdkX.Op, Code:904002, Message:down, SubCode:3, SubMsg:null, TraceId:null");
    EXPECT_EQ(capture.Count(KilnEngine::LogType::Warning, "SdkX.Op, Code:904002"), 1u);
    EXPECT_TRUE(catchLog->Messages().empty());

    // CatchException is the path for calls that could not start. The returned code becomes 2199999
    // while the logged line below keeps Code:0.
    SdkHelper::CatchException("SdkX.Start", SdkError(0, 5), code, subCode);
    EXPECT_EQ(code, 2199999);
    EXPECT_EQ(subCode, 5);
    EXPECT_EQ(catchLog->Messages(),
              std::vector<std::string>{"SdkX.Start, Code:0, Message:failed, SubCode:5, SubMsg:null, TraceId:null"});
    // Still the one message from CatchFailure, so the start failure was not sent to telemetry.
    EXPECT_EQ(sdkLog.messages.size(), 1u);
}

} // namespace
