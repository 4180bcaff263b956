#pragma once
// Marlo.SdkDouyinMonitor: Douyin account, role and pay reports over the
// optional IDouYinMonitor service; the platform's answers are not used.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/TrackerService.h"

#include "sdk/core/services/IDouYinMonitor.h"

#include <optional>
#include <string>

namespace Marlo {

class SdkDouyinMonitor : public ISdkService {
public:
    using Text = std::optional<std::string>;

    bool hasService() { return m_Service.Has(); }
    void OnAccountRegister(const Text& gameUserId);
    void OnRoleRegister(const Text& gameUserId, const Text& gameRoleId);
    void OnAccountLogin(const Text& gameUserId);
    void OnRoleLogin(const Text& gameUserId, const Text& gameRoleId);
    // The amount goes on widened to 64 bits, its sign kept.
    void OnPay(const Text& gameUserId, const Text& gameRoleId, const Text& gameOrderId, int totalAmount,
               const Text& productId, const Text& productName, const Text& productDesc);

private:
    TrackerService<Quillon::BrennSDK::Services::IDouYinMonitor> m_Service;
};

} // namespace Marlo
