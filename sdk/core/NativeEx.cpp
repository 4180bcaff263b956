/*
 * Turns failures into NativeEx objects and finds them again inside an exception_ptr.
 * CreateNativeEx parses the native JSON into NativeExData and builds the exception from that;
 * whatever fails on the way is kept as the inner exception.
 */
#include "sdk/core/NativeEx.h"

#include "kiln/base/Json.h"

namespace Brenn::Base {

namespace {

// What the exception reports when it was given no text at all.
constexpr const char* NoTextText = "Exception of type 'Brenn.Base.NativeEx' was thrown.";

} // namespace

NativeEx::NativeEx() : System::Exception(UnknownErrorText) {}

NativeEx::NativeEx(const std::string& message) : System::Exception(message), Message(message) {}

NativeEx::NativeEx(std::exception_ptr inner)
    : System::Exception(UnknownErrorText), Message(UnknownErrorText), m_Inner(std::move(inner)) {}

// With no message in the data, the exception text is NoTextText while the Message field stays
// null, so the two can differ.
NativeEx::NativeEx(const NativeExData& nativeExData)
    : System::Exception(nativeExData.Message.value_or(NoTextText)) {
    Code = nativeExData.Code;
    Message = nativeExData.Message;
    SubCode = nativeExData.SubCode;
    SubMsg = nativeExData.SubMessage;
    TraceId = nativeExData.TraceId;
}

NativeEx NativeEx::CreateNativeEx(std::string_view nativeData) {
    try {
        auto json = System::Json::ParseValue(nativeData);
        if (json.is_null()) {
            // Lands in the catch below, so a null document is reported the same way as malformed
            // text.
            throw System::FormatException("NativeExData: the native error text is the JSON literal null");
        }
        return NativeEx(System::Json::FromJson<NativeExData>(json));
    } catch (...) {
        return NativeEx(std::current_exception());
    }
}

const NativeEx* AsNativeEx(const std::exception_ptr& error) noexcept {
    if (!error) return nullptr;
    try {
        // Rethrowing is how the stored type is tested; derived errors such as SDKError match the
        // first handler too.
        std::rethrow_exception(error);
    } catch (const NativeEx& nativeEx) {
        return &nativeEx;
    } catch (...) {
        return nullptr;
    }
}

} // namespace Brenn::Base
