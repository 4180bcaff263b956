#pragma once
// The facades' error helper: one line describing a failure for the logs.

#include <exception>
#include <string>

namespace Foundation::Seams::SdkHelper {

// An SDK error (the NativeEx family): "{0}, Code:{1}, Message:{2}, SubCode:{3},
// SubMsg:{4}, TraceId:{5}", with "null" for empty or absent texts.
// Anything else: "{0}, {1}" with the error as "Type: message"; no error at
// all gives "{0}, ".
std::string GetExceptionMessage(const std::string& info, const std::exception_ptr& error);

} // namespace Foundation::Seams::SdkHelper
