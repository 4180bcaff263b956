/*
 * Gives callers one action-reporting method per user event, each returning nothing, with outcomes
 * passed in as a success flag where the event has one. Text arguments are optional strings, so
 * null stays distinct from empty. The only state the class adds is its TrackerService member,
 * which holds the service and remembers whether it was found.
 */
#pragma once
// Marlo.SdkTencentMobileDataNexusService: Tencent's mobile analytics actions
// over the optional ITencentMobileDataNexusService.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkDictionaryData.h"
#include "sdk/facades/TrackerService.h"

#include "sdk/core/services/ITencentMobileDataNexusService.h"

#include <memory>
#include <optional>
#include <string>

namespace Marlo {

class SdkTencentMobileDataNexusService : public ISdkService {
public:
    using Text = std::optional<std::string>;

    // Not const because the first question performs the lookup. The answer is then kept for this
    // object's life, so a service that appears later goes unnoticed.
    bool hasService() { return m_Service.Has(); }
    void ReportRegisterAction(const Text& method, bool success);
    void ReportLoginAction(const Text& method, bool success);
    void ReportBindSocialAccountAction(const Text& method, bool success);
    void ReportFinishQuestAction(const Text& id, const Text& type, const Text& name, int number, const Text& desc,
                                 bool success);
    void ReportCreateRoleAction(const Text& role);
    void ReportUpgradeLevelAction(int level);
    void ReportShareAction(const Text& channel, bool success);
    void ReportRateAction(float value);
    void ReportViewContentAction(const Text& type, const Text& name, const Text& id);
    void ReportAddingToCartAction(const Text& type, const Text& name, const Text& id, int number, bool success);
    void ReportCheckoutAction(const Text& type, const Text& name, const Text& id, int number, bool isVirtualCurrency,
                              const Text& virtualCurrencyType, const Text& currency, bool success);
    void ReportPurchaseAction(const Text& type, const Text& name, const Text& id, int number, const Text& channel,
                              const Text& currency, int value, bool success);
    void ReportAddPaymentChannelAction(const Text& channel, bool success);
    void LogAction(const Text& actionType, const std::shared_ptr<SdkDictionaryData>& actionParam);

private:
    // Default construction gives no absent line and no provider name: a missing service is not
    // announced in the engine log, and calls use the holder's default service.
    TrackerService<Quillon::BrennSDK::Services::ITencentMobileDataNexusService> m_Service;
};

} // namespace Marlo
