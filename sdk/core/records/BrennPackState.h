/*
 * Pairs a download snapshot with the table that maps it to JSON. The members are plain stored
 * values, and nothing here derives one from another.
 */
#pragma once
// Download state of one asset pack. Its name travels as "Name", capital N.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct BrennPackState {
    int64_t BytesDownloaded = 0;
    int32_t ErrorCode = 0;
    std::optional<std::string> Name;
    int32_t Status = 0;
    // A 64-bit count can pass 2147483647, the limit of int32_t and just under 2 GiB. It starts at
    // 0, so test it before dividing.
    int64_t TotalBytesToDownload = 0;
    int32_t TransferProgressPercentage = 0;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::BrennPackState> {
    static constexpr const char* Name = "BrennPackState";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::BrennPackState;
        // T is the record, so &T::Name is the pack's name and not this schema's own Name constant.
        return std::tuple{
            Field("bytesDownloaded", &T::BytesDownloaded),
            Field("errorCode", &T::ErrorCode),
            Field("Name", &T::Name),
            Field("status", &T::Status),
            Field("totalBytesToDownload", &T::TotalBytesToDownload),
            Field("transferProgressPercentage", &T::TransferProgressPercentage)
        };
    }
};
