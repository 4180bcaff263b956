/*
 * Keeps a pair of 64-bit counts that can be built directly or filled through the schema.
 */
#pragma once
// Progress of a download in bytes.

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <cstdint>
#include <tuple>
#include <utility>

namespace Quillon::BrennSDK::Services {

struct DownloadProgress {
    // Blank progress, for the JSON reader.
    DownloadProgress() = default;
    // The values are stored as given, with no check that current stays within total.
    DownloadProgress(int64_t current, int64_t total) : Current(current), Total(total) {}

    int64_t Current = 0;
    // This is 0 in a blank record, so a percentage needs a zero test first. With 50 of 200 it is
    // 50 * 100 / 200 = 25.
    int64_t Total = 0;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::DownloadProgress> {
    static constexpr const char* Name = "DownloadProgress";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::DownloadProgress;
        return std::tuple{
            Field("current", &T::Current),
            Field("total", &T::Total)
        };
    }
};
