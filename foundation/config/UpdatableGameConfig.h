#pragma once
// UpdatableGameConfig: the bundle-layout settings asset of the settings
// bundle: folders whose files are packed one bundle per file. Loaded as a
// settings asset (see ConfigAssetTypes). No behaviour of its own.

#include "kiln/base/Json.h"

#include <optional>
#include <string>
#include <vector>

struct UpdatableGameConfig {
    static constexpr const char* TypeName = "UpdatableGameConfig";

    std::optional<std::vector<std::string>> SingleFileAbPathes;

    bool operator==(const UpdatableGameConfig&) const = default;
};

KILN_JSON_SCHEMA(UpdatableGameConfig, KeepDefault,
                 Field("SingleFileAbPathes", &UpdatableGameConfig::SingleFileAbPathes));
