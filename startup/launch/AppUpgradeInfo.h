#pragma once
// Launch::AppUpgradeInfo: the application-upgrade record, the file
// "client/apps/<channel>.json" under the first web address: where the new
// version is obtained (appUrl) and the store page of the application
// (marketUrl). Its JSON member names are its field names.

#include "kiln/base/Json.h"

#include <optional>
#include <string>
#include <string_view>

namespace Launch {

class AppUpgradeInfo {
public:
    static constexpr const char* TypeName = "Launch.AppUpgradeInfo";

    std::optional<std::string> marketUrl;
    std::optional<std::string> appUrl;

    // The text as a record; nullopt for anything but one JSON object of
    // this shape (an empty text and JSON null included).
    static std::optional<AppUpgradeInfo> Parse(std::string_view text);
};

} // namespace Launch

KILN_JSON_SCHEMA(Launch::AppUpgradeInfo, KeepDefault, Field("marketUrl", &Launch::AppUpgradeInfo::marketUrl),
                 Field("appUrl", &Launch::AppUpgradeInfo::appUrl));
