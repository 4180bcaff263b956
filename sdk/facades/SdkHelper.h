#pragma once
// How the facades turn a failure into (code, subCode) and a log text.
//
// An SDK error (the NativeEx family) gives its own codes; any other failure,
// no error at all included, gives -1 and -1. An SDK error whose code is 0
// (an unreadable native error text, an error JSON without a code, a social
// error made from a text) gives common.unknown_error with its own sub-code:
// 0 and 0 mean success and never come from a failure. The text keeps the
// error's own values.
//
// CatchFailure (failures the platform delivers later) sends the text to the
// telemetry topic "sdklog" and logs it as a warning; CatchException (failures
// while a call starts) hands it to the catch log, which discards it.

#include <exception>
#include <functional>
#include <string>

namespace Marlo {

class SdkHelper {
public:
    static constexpr int kNotSdkErrorCode = -1;

    static void GetErrCode(const std::exception_ptr& e, int& code, int& subCode);
    static std::string GetExceptionMessage(const std::string& info, const std::exception_ptr& e);
    static std::string CatchFailure(const std::string& info, const std::exception_ptr& e, int& code, int& subCode);
    static std::string CatchException(const std::string& info, const std::exception_ptr& e, int& code, int& subCode);
    static std::string CatchException(const std::string& info, const std::exception_ptr& e);

    // Where CatchFailure's texts go besides the warning log: by default the
    // telemetry manager's DoSdkLog. Main thread. Null restores the default.
    using SdkLogSink = std::function<void(const std::string& message)>;
    static void SetSdkLogSink(SdkLogSink sink);
    static void ResetForTests();
};

} // namespace Marlo
