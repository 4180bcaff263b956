/*
 * Combines the notification's texts, an integer id and a show time into one record for JSON
 * exchange.
 */
#pragma once
// A notification scheduled on the device. Id travels as "identifier".

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct LocalNotification {
    std::optional<std::string> Content;
    std::optional<std::string> Extra;
    // Starts at 0, so records whose creators do not set it share the same id.
    int32_t Id = 0;
    // The type carries no unit or time zone, so the writer and the reader must agree on them.
    int64_t ShowTime = 0;
    std::optional<std::string> Title;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::LocalNotification> {
    static constexpr const char* Name = "LocalNotification";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::LocalNotification;
        return std::tuple{
            Field("content", &T::Content),
            Field("extra", &T::Extra),
            Field("identifier", &T::Id),
            Field("showTime", &T::ShowTime),
            Field("title", &T::Title)
        };
    }
};
