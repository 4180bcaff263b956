#pragma once
// Launch::UpgradeDecision: whether the installed application must be
// upgraded to the version record's app_ver. Versions are "."-separated
// parts compared as integers from the first; a missing part counts as 0 and
// so does a part that is no 32-bit integer ("1.a" equals "1.0"). Only an
// installed version older than the record's asks for an upgrade, so a build
// newer than the record, or equal to it written with more or fewer parts
// (1.2 and 1.2.0), is never locked out; a record without app_ver asks for
// nothing. Stateless.

#include <optional>
#include <string>
#include <string_view>

namespace Launch {

class UpgradeDecision {
public:
    // Negative when a is older than b, 0 when equal, positive when newer.
    static int CompareVersions(std::string_view a, std::string_view b);
    // True when installedVersion is older than recordVersion.
    static bool NeedsUpgrade(const std::optional<std::string>& recordVersion, std::string_view installedVersion);
};

} // namespace Launch
