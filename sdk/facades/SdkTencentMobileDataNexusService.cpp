/*
 * Reports player actions to Tencent's mobile data service, one method per action, with the
 * arguments handed over unchanged and in the same order. Each method gives m_Service.Call a label
 * and a lambda that receives the service. Register, login, create-role and purchase also write a
 * log line inside that lambda, before the service call; the other actions write none here.
 */
#include "sdk/facades/SdkTencentMobileDataNexusService.h"

#include "kiln/base/Format.h"
#include "kiln/engine/Debug.h"

namespace Marlo {

using Service = Quillon::BrennSDK::Services::ITencentMobileDataNexusService;
using Text = SdkTencentMobileDataNexusService::Text;

// Joins two literals at compile time, so the result is itself a literal and a log line can append
// more text just by placing it alongside, as in " method=". The name is plain text to the
// compiler: renaming a method does not change its label unless the macro argument is edited too.
#define TENCENT_LABEL(Operation) "SdkTencentMobileDataNexusService." #Operation

void SdkTencentMobileDataNexusService::ReportRegisterAction(const Text& method, bool success) {
    m_Service.Call(TENCENT_LABEL(ReportRegisterAction), [&](Service& tencent) {
        // The success flag is missing from the line, so a failed registration by "phone" logs the
        // same "method=phone" as a successful one. The flag still goes to the service.
        KilnEngine::Debug::Log(TENCENT_LABEL(ReportRegisterAction) " method=" + method.value_or(""));
        tencent.ReportRegisterAction(method, success);
    });
}

void SdkTencentMobileDataNexusService::ReportLoginAction(const Text& method, bool success) {
    m_Service.Call(TENCENT_LABEL(ReportLoginAction), [&](Service& tencent) {
        // As with registration, a null method logs as "method=" but is sent as null.
        KilnEngine::Debug::Log(TENCENT_LABEL(ReportLoginAction) " method=" + method.value_or(""));
        tencent.ReportLoginAction(method, success);
    });
}

void SdkTencentMobileDataNexusService::ReportBindSocialAccountAction(const Text& method, bool success) {
    m_Service.Call(TENCENT_LABEL(ReportBindSocialAccountAction),
                   [&](Service& tencent) { tencent.ReportBindSocialAccountAction(method, success); });
}

// Here id comes first, then type and name, while the content, cart, checkout and purchase reports
// take type, name, id. All are Text, so a swapped argument compiles without complaint.
void SdkTencentMobileDataNexusService::ReportFinishQuestAction(const Text& id, const Text& type, const Text& name,
                                                               int number, const Text& desc, bool success) {
    m_Service.Call(TENCENT_LABEL(ReportFinishQuestAction),
                   [&](Service& tencent) { tencent.ReportFinishQuestAction(id, type, name, number, desc, success); });
}

// A null role is logged as "role=" and still reported.
void SdkTencentMobileDataNexusService::ReportCreateRoleAction(const Text& role) {
    m_Service.Call(TENCENT_LABEL(ReportCreateRoleAction), [&](Service& tencent) {
        KilnEngine::Debug::Log(TENCENT_LABEL(ReportCreateRoleAction) " role=" + role.value_or(""));
        tencent.ReportCreateRoleAction(role);
    });
}

// The level goes through as given, with no range check or comparison with an earlier level.
void SdkTencentMobileDataNexusService::ReportUpgradeLevelAction(int level) {
    m_Service.Call(TENCENT_LABEL(ReportUpgradeLevelAction), [&](Service& tencent) { tencent.ReportUpgradeLevelAction(level); });
}

void SdkTencentMobileDataNexusService::ReportShareAction(const Text& channel, bool success) {
    m_Service.Call(TENCENT_LABEL(ReportShareAction), [&](Service& tencent) { tencent.ReportShareAction(channel, success); });
}

void SdkTencentMobileDataNexusService::ReportRateAction(float value) {
    m_Service.Call(TENCENT_LABEL(ReportRateAction), [&](Service& tencent) { tencent.ReportRateAction(value); });
}

void SdkTencentMobileDataNexusService::ReportViewContentAction(const Text& type, const Text& name, const Text& id) {
    m_Service.Call(TENCENT_LABEL(ReportViewContentAction),
                   [&](Service& tencent) { tencent.ReportViewContentAction(type, name, id); });
}

void SdkTencentMobileDataNexusService::ReportAddingToCartAction(const Text& type, const Text& name, const Text& id,
                                                                int number, bool success) {
    m_Service.Call(TENCENT_LABEL(ReportAddingToCartAction),
                   [&](Service& tencent) { tencent.ReportAddingToCartAction(type, name, id, number, success); });
}

// virtualCurrencyType and currency are neighbours of the same type, so their order matters. Both
// are forwarded whatever isVirtualCurrency says.
void SdkTencentMobileDataNexusService::ReportCheckoutAction(const Text& type, const Text& name, const Text& id,
                                                            int number, bool isVirtualCurrency,
                                                            const Text& virtualCurrencyType, const Text& currency,
                                                            bool success) {
    m_Service.Call(TENCENT_LABEL(ReportCheckoutAction), [&](Service& tencent) {
        tencent.ReportCheckoutAction(type, name, id, number, isVirtualCurrency, virtualCurrencyType, currency, success);
    });
}

// value is an int, so a caller holding a fractional amount must settle its unit or rounding before
// this call.
void SdkTencentMobileDataNexusService::ReportPurchaseAction(const Text& type, const Text& name, const Text& id,
                                                            int number, const Text& channel, const Text& currency,
                                                            int value, bool success) {
    m_Service.Call(TENCENT_LABEL(ReportPurchaseAction), [&](Service& tencent) {
        // The placeholders follow the argument list, not the method's parameters: number and
        // success are left out of the line, so {3} is channel and {5} is value. For example,
        // "gem", "Pack", "p1", "c1", "CNY" and 6 log as "type=gem name=Pack id=p1 channel=c1
        // currency=CNY value=6".
        KilnEngine::Debug::Log(System::Format(TENCENT_LABEL(ReportPurchaseAction) " type={0} name={1} id={2} channel={3} "
                                                                                  "currency={4} value={5}",
                                              type, name, id, channel, currency, value));
        tencent.ReportPurchaseAction(type, name, id, number, channel, currency, value, success);
    });
}

void SdkTencentMobileDataNexusService::ReportAddPaymentChannelAction(const Text& channel, bool success) {
    m_Service.Call(TENCENT_LABEL(ReportAddPaymentChannelAction),
                   [&](Service& tencent) { tencent.ReportAddPaymentChannelAction(channel, success); });
}

// The generic entry: the caller chooses the action type and supplies its parameters as a
// dictionary.
void SdkTencentMobileDataNexusService::LogAction(const Text& actionType,
                                                 const std::shared_ptr<SdkDictionaryData>& actionParam) {
    m_Service.Call(TENCENT_LABEL(LogAction), [&](Service& tencent) {
        // The null check guards the dereference; a null dictionary sends the action without
        // parameters instead of dropping it.
        tencent.LogAction(actionType, actionParam ? actionParam->GetRawData() : std::nullopt);
    });
}

#undef TENCENT_LABEL

} // namespace Marlo
