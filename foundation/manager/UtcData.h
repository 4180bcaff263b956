#pragma once
// The time server's reply: {"unixtime": seconds since 1970-01-01 UTC}.

#include "kiln/base/Json.h"

#include <cstdint>

struct UtcData {
    int32_t unixtime = 0;
};

KILN_JSON_SCHEMA(UtcData, KeepDefault, Field("unixtime", &UtcData::unixtime, FieldOption::NumberFromString));
