#pragma once
// The player's ad personalisation consent (AdConfig.Consent).

namespace Quillon::BrennSDK::Services {

struct AdConsent {
    static constexpr const char* Auto = "Auto";
    static constexpr const char* NonPersonalized = "NonPersonalized";
    static constexpr const char* Personalized = "Personalized";
};

} // namespace Quillon::BrennSDK::Services
