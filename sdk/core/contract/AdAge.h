#pragma once
// Audience age of ads (AdConfig.Age).

namespace Quillon::BrennSDK::Services {

struct AdAge {
    static constexpr const char* Auto = "Auto";
    static constexpr const char* Minor = "Minor";
    static constexpr const char* Adult = "Adult";
};

} // namespace Quillon::BrennSDK::Services
