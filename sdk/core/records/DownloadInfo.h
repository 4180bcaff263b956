/*
 * Describes one download as three optional texts mapped to JSON keys, with nothing filled in at
 * the start.
 */
#pragma once
// A file to download. FilePath travels as "savePath".

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"

#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Services {

struct DownloadInfo {
    std::optional<std::string> DownloadPath;
    std::optional<std::string> FileName;
    std::optional<std::string> FilePath;
};

} // namespace Quillon::BrennSDK::Services

template <>
struct System::Json::Schema<Quillon::BrennSDK::Services::DownloadInfo> {
    static constexpr const char* Name = "DownloadInfo";
    static auto Fields() {
        using T = Quillon::BrennSDK::Services::DownloadInfo;
        // savePath is the one key that does not follow its member's name, so code that builds this
        // JSON by hand must not write filePath.
        return std::tuple{
            Field("downloadPath", &T::DownloadPath),
            Field("fileName", &T::FileName),
            Field("savePath", &T::FilePath)
        };
    }
};
