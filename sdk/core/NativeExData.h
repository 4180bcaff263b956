#pragma once
// The JSON form in which the native SDK reports a failure:
// {"code", "message", "sub_code", "sub_message", "trace_id"}.

#include "kiln/base/JsonSchema.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace Brenn::Base {

struct NativeExData {
    int32_t Code = 0;
    std::optional<std::string> Message;
    int32_t SubCode = 0;
    std::optional<std::string> SubMessage;
    std::optional<std::string> TraceId;
};

} // namespace Brenn::Base

// Codes also read from numeric strings ("12"): the native JSON writer on some
// platforms quotes numbers, and the reader there accepts them.
template <>
struct System::Json::Schema<Brenn::Base::NativeExData> {
    static constexpr const char* Name = "NativeExData";
    static constexpr auto NullPolicy = System::Json::NullPolicy::KeepDefault;
    static auto Fields() {
        using T = Brenn::Base::NativeExData;
        return std::tuple{Field("code", &T::Code, FieldOption::NumberFromString), Field("message", &T::Message),
                          Field("sub_code", &T::SubCode, FieldOption::NumberFromString),
                          Field("sub_message", &T::SubMessage), Field("trace_id", &T::TraceId)};
    }
};
