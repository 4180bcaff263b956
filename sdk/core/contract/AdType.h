/*
 * Format names as C strings, so their exact uppercase spelling is the value.
 */
#pragma once
// Ad formats.

namespace Quillon::BrennSDK::Services {

struct AdType {
    static constexpr const char* Reward = "REWARD";
    static constexpr const char* Interstitial = "INTERSTITIAL";
};

} // namespace Quillon::BrennSDK::Services
