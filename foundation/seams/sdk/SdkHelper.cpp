#include "foundation/seams/sdk/SdkHelper.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Format.h"
#include "sdk/core/NativeEx.h"

#include <optional>
#include <string_view>

namespace Foundation::Seams::SdkHelper {

namespace {

constexpr const char* kNullText = "null";

std::string_view OrNull(const std::optional<std::string>& text) {
    return text && !text->empty() ? std::string_view(*text) : std::string_view(kNullText);
}

std::string ErrorText(const std::exception_ptr& error) {
    if (!error) return kNullText;
    try {
        std::rethrow_exception(error);
    } catch (const System::Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return System::DescribeException(error);
    }
}

} // namespace

std::string GetExceptionMessage(const std::string& info, const std::exception_ptr& error) {
    if (const Brenn::Base::NativeEx* sdkError = Brenn::Base::AsNativeEx(error)) {
        return System::Format("{0}, Code:{1}, Message:{2}, SubCode:{3}, SubMsg:{4}, TraceId:{5}", info,
                              sdkError->Code, OrNull(sdkError->Message), sdkError->SubCode,
                              OrNull(sdkError->SubMsg), OrNull(sdkError->TraceId));
    }
    return System::Format("{0}, {1}", info, ErrorText(error));
}

} // namespace Foundation::Seams::SdkHelper
