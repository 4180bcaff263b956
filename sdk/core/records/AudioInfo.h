/*
 * Describes a voice recording by its local path, download address and request id, together with
 * its JSON keys.
 */
#pragma once
// A recorded voice message.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct AudioInfo {
    std::optional<std::string> DownloadUrl;
    int32_t Duration = 0;
    std::optional<std::string> LocalPath;
    std::optional<std::string> RequestId;
    // Text, unlike the numeric Duration, so arithmetic or comparison by amount needs a conversion
    // first and must allow for null.
    std::optional<std::string> Size;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::AudioInfo> {
    static constexpr const char* Name = "AudioInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::AudioInfo;
        return std::tuple{
            Field("downloadUrl", &T::DownloadUrl),
            Field("duration", &T::Duration),
            Field("localPath", &T::LocalPath),
            Field("requestId", &T::RequestId),
            Field("size", &T::Size)
        };
    }
};
