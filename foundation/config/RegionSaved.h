#pragma once
// RegionSaved: the persisted region choice (kept by the saved client
// settings under "region_save"): the region last used and the region of
// each user id.

#include "kiln/base/Json.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

struct RegionSaved {
    int32_t recent_region_id = 0;
    std::optional<std::map<std::string, int32_t>> uid_to_region_id;

    bool operator==(const RegionSaved&) const = default;
};

KILN_JSON_SCHEMA(RegionSaved, KeepDefault, Field("recent_region_id", &RegionSaved::recent_region_id),
                 Field("uid_to_region_id", &RegionSaved::uid_to_region_id));
