/*
 * Builds the log text for a failure, picking one of two layouts by whether AsNativeEx recognises
 * the error. No error at all also takes the second layout.
 */
#include "foundation/seams/sdk/SdkHelper.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"
#include "sdk/core/NativeEx.h"

#include <optional>
#include <string_view>

namespace Foundation::Seams::SdkHelper {

namespace {

constexpr const char* kNullText = "null";

// The view points into the argument's own string or the literal, so it must not outlive the
// argument. Both nullopt and "" come out as "null".
std::string_view OrNull(const std::optional<std::string>& text) {
    return text && !text->empty() ? std::string_view(*text) : std::string_view(kNullText);
}

} // namespace

std::string GetExceptionMessage(const std::string& info, const std::exception_ptr& error) {
    if (const Brenn::Base::NativeEx* sdkError = Brenn::Base::AsNativeEx(error)) {
        return System::Format("{0}, Code:{1}, Message:{2}, SubCode:{3}, SubMsg:{4}, TraceId:{5}", info,
                              sdkError->Code, OrNull(sdkError->Message), sdkError->SubCode,
                              OrNull(sdkError->SubMsg), OrNull(sdkError->TraceId));
    }
    // No error at all leaves the second place empty.
    return System::Format("{0}, {1}", info, error ? System::DescribeException(error) : std::string());
}

} // namespace Foundation::Seams::SdkHelper
