/*
 * Forwards push and local-notification requests to two independent platform services. Each public
 * method wraps one platform call in a lambda and gives it to Push or Local, which test the
 * matching probe, fetch the service and run the lambda under SyncVoid. Connecting from text adds a
 * parsing step in front of the same path.
 */
#include "sdk/facades/SDKPushService.h"

#include "sdk/facades/SdkOperations.h"

#include "kiln/base/Exceptions.h"

#include <exception>

namespace Marlo {

using Quillon::BrennSDK::Services::ILocalPushService;
using Quillon::BrennSDK::Services::IPushListener;
using Quillon::BrennSDK::Services::IPushService;
using Quillon::BrennSDK::Services::LocalNotification;

bool SDKPushService::hasService() {
    return _hasService.Has([] { return SdkService<IPushService>::GetService(std::nullopt) != nullptr; });
}

bool SDKPushService::hasLocalService() {
    return _hasLocalService.Has([] { return SdkService<ILocalPushService>::GetService(std::nullopt) != nullptr; });
}

// The service is fetched inside the SyncVoid lambda, so a failing lookup is handled like a failing
// platform call. The label names the operation there.
template <class Call>
void SDKPushService::Push(const char* label, Call&& call) {
    if (!hasService()) return;
    Operations::SyncVoid(label, [&] { call(*Operations::Require(m_Service.Service(), IPushService::InterfaceName)); });
}

// Same steps as Push, but gated by the local probe, so local notifications do not depend on the
// remote service.
template <class Call>
void SDKPushService::Local(const char* label, Call&& call) {
    if (!hasLocalService()) return;
    Operations::SyncVoid(label, [&] {
        call(*Operations::Require(m_LocalService.Service(), ILocalPushService::InterfaceName));
    });
}

void SDKPushService::ConnectPush(const nlohmann::ordered_json& info) {
    Push("SDKPushService.ConnectPush(JObject)", [&](IPushService& service) { service.ConnectPush(info); });
}

void SDKPushService::ConnectPush(const Text& infoJson) {
    nlohmann::ordered_json info;
    try {
        // The parser's own message quotes the text, which may carry the
        // player's push token: the log gets a message of ours instead.
        if (infoJson) info = nlohmann::ordered_json::parse(*infoJson, nullptr, false);
        // With exceptions turned off the parser returns a discarded value for malformed text, and
        // that is not an object either. So {} passes, while [1], a cut-off {"a": and absent text
        // all end here. Throwing gives the catch block a current exception to log.
        if (!infoJson || !info.is_object()) throw System::FormatException("the push connect info is not a JSON object");
    } catch (...) {
        SdkHelper::CatchException("SDKPushService.ConnectPush(string) Json Error", std::current_exception());
        return;
    }
    // Picks the JSON overload, which tests the probe. Bad text is therefore logged even where no
    // push service exists.
    ConnectPush(info);
}

void SDKPushService::RegisterPushListener(const std::shared_ptr<IPushListener>& pushListener) {
    Push("SDKPushService.RegisterPushListener(IPushListener)",
         [&](IPushService& service) { service.RegisterPushListener(pushListener); });
}

void SDKPushService::DisconnectPush() {
    Push("SDKPushService.DisconnectPush()", [](IPushService& service) { service.DisconnectPush(); });
}

void SDKPushService::AddPushLabel(const Text& label) {
    Push("SDKPushService.AddPushLabel()", [&](IPushService& service) { service.AddPushLabel(label); });
}

void SDKPushService::RemovePushLabel(const Text& label) {
    Push("SDKPushService.RemovePushLabel()", [&](IPushService& service) { service.RemovePushLabel(label); });
}

void SDKPushService::AddLocalNotification(const Notification& notification) {
    Local("SDKPushService.AddLocalNotification()", [&](ILocalPushService& service) {
        // Copies the record, so later changes to the caller's object do not affect what is passed.
        // A null pointer still reaches the service, as an empty optional.
        service.AddLocalNotification(notification ? std::optional<LocalNotification>(*notification) : std::nullopt);
    });
}

void SDKPushService::RemoveLocalNotification(int32_t notificationId) {
    Local("SDKPushService.RemoveLocalNotification()",
          [&](ILocalPushService& service) { service.RemoveLocalNotification(notificationId); });
}

void SDKPushService::ClearLocalNotifications() {
    Local("SDKPushService.ClearLocalNotifications()",
          [](ILocalPushService& service) { service.ClearLocalNotifications(); });
}

void SDKPushService::SubmitPolicyResult(bool isGrant) {
    Local("SDKPushService.SubmitPolicyResult()", [&](ILocalPushService& service) { service.SubmitPolicyResult(isGrant); });
}

} // namespace Marlo
