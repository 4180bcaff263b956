/*
 * Builds in-process errors in two stages. ErrorDescription first reduces a text, code, exception
 * or object to one tagged set of fields, and CommentCreat then copies into the SDKError the fields
 * that the tag makes meaningful. The base is default-constructed, so the description reaches the
 * fields and not the exception text.
 */
#include "sdk/core/SDKError.h"

#include "sdk/core/ErrorCodes.h"
#include "sdk/core/tools/TimeTool.h"

namespace Quillon::BrennSDK::Native::Server::Sverror {

using Brenn::Base::NativeEx;

ErrorDescription::ErrorDescription(const char* text) {
    if (text == nullptr) return;
    m_Kind = Kind::Text;
    m_Text = text;
}

// The dynamic_cast finds a payload even when the caller holds the error only as a NativeEx
// reference.
ErrorDescription::ErrorDescription(const NativeEx& error)
    : m_Kind(Kind::Error),
      m_Text(error.Message),
      m_Code(error.Code),
      m_SubMsg(error.SubMsg),
      m_TraceId(error.TraceId),
      m_SubCode(error.SubCode) {
    if (const auto* sdkError = dynamic_cast<const SDKError*>(&error)) {
        m_IsSdkError = true;
        m_Payload = sdkError->payload;
    }
}

ErrorDescription::ErrorDescription(const std::exception_ptr& error) {
    if (!error) return;
    if (const NativeEx* nativeEx = Brenn::Base::AsNativeEx(error)) {
        *this = ErrorDescription(*nativeEx);
    } else {
        *this = Object(System::DescribeException(error));
    }
}

ErrorDescription ErrorDescription::Object(std::string textForm) {
    ErrorDescription description;
    description.m_Kind = Kind::Object;
    description.m_Text = std::move(textForm);
    return description;
}

// A text or null description leaves Code at 0 here; only the two-argument constructor replaces a
// 0.
SDKError::SDKError(const ErrorDescription& c) { CommentCreat(c); }

SDKError::SDKError(const ErrorDescription& c, const std::exception_ptr& e) {
    CommentCreat(c);
    // Only SDK errors contribute; other exceptions are dropped, not attached.
    if (const NativeEx* inner = Brenn::Base::AsNativeEx(e)) {
        // Runs after CommentCreat so that the inner values win over its sub-fields and random
        // trace id. For example, c = 5 with an inner error of Code 12, Message "net" and SubCode 3
        // gives Code 5, SubCode 12, SubMsg "net"; the inner 3 is not carried on.
        SubCode = inner->Code;
        SubMsg = inner->Message;
        TraceId = inner->TraceId;
    }
    if (Code == 0) Code = main::business::common::unknown_error;
}

void SDKError::CommentCreat(const ErrorDescription& c) {
    switch (c.m_Kind) {
    case ErrorDescription::Kind::Null:
        break;
    case ErrorDescription::Kind::Text:
        Message = c.m_Text;
        break;
    case ErrorDescription::Kind::Code:
        Code = c.m_Code;
        break;
    case ErrorDescription::Kind::Error:
        Code = c.m_Code;
        Message = c.m_Text;
        SubCode = c.m_SubCode;
        SubMsg = c.m_SubMsg;
        TraceId = c.m_TraceId;
        if (c.m_IsSdkError) payload = c.m_Payload;
        break;
    case ErrorDescription::Kind::Object:
        Code = main::business::common::unknown_error;
        Message = c.m_Text;
        payload = UnknownObjectPayload;
        break;
    }
    // Comes after the switch so that a trace id copied from another error is kept.
    if (!TraceId) TraceId = Svimpl::Tools::TimeTool::GetRandomString();
}

std::string SDKError::GetDescription() const {
    std::string text = "code=" + std::to_string(Code);
    text += ",msg=" + Message.value_or("");
    text += ",subCode=" + std::to_string(SubCode);
    text += ",subMsg=" + SubMsg.value_or("");
    text += ",traceId=" + TraceId.value_or("");
    return text;
}

} // namespace Quillon::BrennSDK::Native::Server::Sverror
