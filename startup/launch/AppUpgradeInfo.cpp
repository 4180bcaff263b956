#include "startup/launch/AppUpgradeInfo.h"

namespace Launch {

std::optional<AppUpgradeInfo> AppUpgradeInfo::Parse(std::string_view text) {
    try {
        const System::Json::ordered_json value = System::Json::ParseValue(text);
        // A list or a number is no record, even when the mapper would read one.
        if (!value.is_object()) return std::nullopt;
        return System::Json::FromJson<AppUpgradeInfo>(value);
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace Launch
