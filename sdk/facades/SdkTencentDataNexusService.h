#pragma once
// Marlo.SdkTencentDataNexusService: Tencent's data-nexus entries, kept for
// scripts that call them; they do nothing, even with the service present.
// Only hasService asks for the ITencentDataNexusService.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/TrackerService.h"

#include "sdk/core/services/ITencentDataNexusService.h"

#include <optional>
#include <string>

namespace Marlo {

class SdkTencentDataNexusService : public ISdkService {
public:
    using Text = std::optional<std::string>;

    bool hasService() { return m_Service.Has(); }
    void SetOpenId(const Text&) {}
    void OnRegister() {}
    void OnCreateRole(const Text&) {}
    void OnTutorialFinish() {}
    void OnPurchase(int) {}
    void OnEnterForeground() {}
    void OnEnterBackground() {}
    void OnAppStart() {}
    void OnAppQuit() {}
    void OnAddToWishlist() {}
    void OnShare(const Text&) {}

private:
    TrackerService<Quillon::BrennSDK::Services::ITencentDataNexusService> m_Service;
};

} // namespace Marlo
