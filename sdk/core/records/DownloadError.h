/*
 * Combines a reason code with optional detail text, built from both values at once or left blank
 * and filled through the schema.
 */
#pragma once
// Why a download did not finish.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <optional>
#include <string>
#include <tuple>
#include <utility>

namespace Quillon::BrennSDK::Services {

struct DownloadError {
    enum class Reason { CANCEL = 0, FAILED = 1 };

    // Blank error, for the JSON reader.
    DownloadError() = default;
    // The text is taken by value and then moved, which spares a second string copy.
    DownloadError(Reason reason, std::optional<std::string> info) : ErrorReason(reason), Info(std::move(info)) {}

    // Empty braces zero the enum, and 0 is CANCEL, so a blank error reads as a cancellation until
    // a reason is set.
    Reason ErrorReason{};
    std::optional<std::string> Info;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::DownloadError> {
    static constexpr const char* Name = "DownloadError";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::DownloadError;
        return std::tuple{
            Field("reason", &T::ErrorReason),
            Field("info", &T::Info)
        };
    }
};
