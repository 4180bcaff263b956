/*
 * Holds five optional strings for a card's title, image, path and query, and maps each to a
 * camelCase JSON key.
 */
#pragma once
// A mini-game share card.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct ShareAppMessage {
    std::optional<std::string> Title;
    std::optional<std::string> ImageUrl;
    // Nothing in the record ties this to ImageUrl: either, both or neither may be set, so code
    // that needs an image has to check the two separately.
    std::optional<std::string> ImageUrlId;
    std::optional<std::string> Path;
    std::optional<std::string> Query;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::ShareAppMessage> {
    static constexpr const char* Name = "ShareAppMessage";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::ShareAppMessage;
        return std::tuple{
            Field("title", &T::Title),
            Field("imageUrl", &T::ImageUrl),
            Field("imageUrlId", &T::ImageUrlId),
            Field("path", &T::Path),
            Field("query", &T::Query)
        };
    }
};
