/*
 * Wraps an AddictionBean in an answer with a code and info text, and describes the whole as JSON;
 * the bean's own schema comes in with its header.
 */
#pragma once
// The gateway's anti-addiction answer.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"
#include "sdk/core/records/AddictionBean.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Native::Server::Svinner {

struct AddictionResult {
    int32_t Code = 0;
    std::optional<std::string> Info;
    // Null means no state is held, unlike a default bean, whose CanStillPlay is false; check it
    // before reading.
    std::optional<AddictionBean> Data;
};

} // namespace Quillon::BrennSDK::Native::Server::Svinner

template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svinner::AddictionResult> {
    static constexpr const char* Name = "AddictionResult";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svinner::AddictionResult;
        return std::tuple{
            Field("code", &T::Code),
            Field("info", &T::Info),
            Field("data", &T::Data)
        };
    }
};
