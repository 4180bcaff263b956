/*
 * Holds the texts and image references of one timeline share and maps them to camelCase JSON keys.
 */
#pragma once
// A mini-game timeline share.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct ShareTimelineResult {
    std::optional<std::string> ImageUrl;
    // The preview image has its own URL and id beside those of the main image, and the four can be
    // set independently.
    std::optional<std::string> ImagePreviewUrl;
    std::optional<std::string> ImagePreviewUrlId;
    std::optional<std::string> ImageUrlId;
    std::optional<std::string> Path;
    std::optional<std::string> Title;
    std::optional<std::string> Query;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::ShareTimelineResult> {
    static constexpr const char* Name = "ShareTimelineResult";
    // Keys are tied to members by pointer, and all seven members have the same type, so swapping
    // two pointers would still compile and silently exchange their JSON values.
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::ShareTimelineResult;
        return std::tuple{
            Field("imageUrl", &T::ImageUrl),
            Field("imagePreviewUrl", &T::ImagePreviewUrl),
            Field("imagePreviewUrlId", &T::ImagePreviewUrlId),
            Field("imageUrlId", &T::ImageUrlId),
            Field("path", &T::Path),
            Field("title", &T::Title),
            Field("query", &T::Query)
        };
    }
};
