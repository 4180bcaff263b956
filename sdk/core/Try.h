#pragma once
// A result pair: a value and an error, each possibly blank. The network
// service's download answers Try<CrossBool, DownloadError>.

#include "kiln/base/JsonSchema.h"

#include <tuple>
#include <utility>

namespace Quillon::BrennSDK::Services {

template <class T0, class T1>
class Try {
public:
    // Blank pair, for the JSON reader.
    Try() = default;
    Try(T0 value, T1 error) : val(std::move(value)), err(std::move(error)) {}

    T0 val{};
    T1 err{};
};

} // namespace Quillon::BrennSDK::Services

template <class T0, class T1>
struct System::Json::Schema<Quillon::BrennSDK::Services::Try<T0, T1>> {
    static constexpr const char* Name = "Try";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::Try<T0, T1>;
        return std::tuple{Field("val", &T::val), Field("err", &T::err)};
    }
};
