/*
 * Maps a caught exception to a code pair and a message, then routes the message along one of two
 * paths. Both paths share GetErrCode and GetExceptionMessage and differ only in where the text
 * goes. The replaceable sink is the only state and is shared by the whole process.
 */
#include "sdk/facades/SdkHelper.h"

#include "client/networking/HttpHelper.h"
#include "client/report/ReportManager.h"
#include "foundation/seams/CatchLog.h"
#include "foundation/seams/sdk/SdkHelper.h"
#include "sdk/core/ErrorCodes.h"
#include "sdk/core/NativeEx.h"

#include "kiln/engine/Debug.h"

#include <utility>

namespace Marlo {

namespace {

// Returned by reference so that the setter and SendSdkLog work on the same object, which is
// created at first use.
SdkHelper::SdkLogSink& Sink() {
    static SdkHelper::SdkLogSink s_Sink;
    return s_Sink;
}

void SendSdkLog(const std::string& message) {
    if (Sink()) {
        Sink()(message);
        return;
    }
    // The report manager can be absent; the text is then dropped here, and CatchFailure still
    // writes its warning.
    KilnEngine::Ref<Manager::ReportManager> report = Networking::HttpHelper::ReportMgr();
    if (report) report->DoSdkLog(message);
}

} // namespace

void SdkHelper::GetErrCode(const std::exception_ptr& e, int& code, int& subCode) {
    if (const Brenn::Base::NativeEx* sdkError = Brenn::Base::AsNativeEx(e)) {
        // Code 0 with sub-code 7 comes out as unknown_error and 7; code 5 with sub-code 7 passes
        // through unchanged.
        code = sdkError->Code != 0 ? sdkError->Code
                                   : Quillon::BrennSDK::Native::Server::Sverror::main::business::common::unknown_error;
        subCode = sdkError->SubCode;
        return;
    }
    code = kNotSdkErrorCode;
    subCode = kNotSdkErrorCode;
}

std::string SdkHelper::GetExceptionMessage(const std::string& info, const std::exception_ptr& e) {
    return Foundation::Seams::SdkHelper::GetExceptionMessage(info, e);
}

std::string SdkHelper::CatchFailure(const std::string& info, const std::exception_ptr& e, int& code, int& subCode) {
    // The codes are filled in before any logging, so they are already set when the sink runs.
    GetErrCode(e, code, subCode);
    std::string message = GetExceptionMessage(info, e);
    SendSdkLog(message);
    KilnEngine::Debug::LogWarning(message);
    return message;
}

std::string SdkHelper::CatchException(const std::string& info, const std::exception_ptr& e, int& code,
                                      int& subCode) {
    // Adds the codes, then leaves the text and the logging to the overload without them.
    GetErrCode(e, code, subCode);
    return CatchException(info, e);
}

std::string SdkHelper::CatchException(const std::string& info, const std::exception_ptr& e) {
    std::string message = GetExceptionMessage(info, e);
    Foundation::Seams::CatchLog::DoCatchLog(message);
    return message;
}

void SdkHelper::SetSdkLogSink(SdkLogSink sink) { Sink() = std::move(sink); }

// An empty sink makes SendSdkLog take the report manager branch again.
void SdkHelper::ResetForTests() { Sink() = nullptr; }

} // namespace Marlo
