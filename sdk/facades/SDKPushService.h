#pragma once
// Marlo.SDKPushService: the remote push connection (IPushService) and local
// notifications (ILocalPushService), each behind its own probe: a device may
// have one without the other. Every operation is synchronous; without its
// service it does nothing, and a platform failure only reaches the catch log.

#include "sdk/facades/ISdkService.h"
#include "sdk/facades/SdkService.h"
#include "sdk/facades/ServiceProbe.h"

#include "sdk/core/records/LocalNotification.h"
#include "sdk/core/services/ILocalPushService.h"
#include "sdk/core/services/IPushListener.h"
#include "sdk/core/services/IPushService.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Marlo {

class SDKPushService : public ISdkService {
public:
    using Text = std::optional<std::string>;
    using Notification = std::shared_ptr<Quillon::BrennSDK::Services::LocalNotification>;

    bool hasService();
    bool hasLocalService();

    void ConnectPush(const nlohmann::ordered_json& info);
    // The text must be one JSON object; anything else reaches no platform.
    void ConnectPush(const Text& infoJson);
    void RegisterPushListener(const std::shared_ptr<Quillon::BrennSDK::Services::IPushListener>& pushListener);
    void DisconnectPush();
    void AddPushLabel(const Text& label);
    void RemovePushLabel(const Text& label);

    // The notification as it stands at the call.
    void AddLocalNotification(const Notification& notification);
    void RemoveLocalNotification(int32_t notificationId);
    void ClearLocalNotifications();
    void SubmitPolicyResult(bool isGrant);

protected:
    SdkService<Quillon::BrennSDK::Services::IPushService>& Service() { return m_Service; }
    SdkService<Quillon::BrennSDK::Services::ILocalPushService>& LocalService() { return m_LocalService; }

private:
    template <class Call>
    void Push(const char* label, Call&& call);
    template <class Call>
    void Local(const char* label, Call&& call);

    SdkService<Quillon::BrennSDK::Services::IPushService> m_Service;
    SdkService<Quillon::BrennSDK::Services::ILocalPushService> m_LocalService;
    ServiceProbe _hasService;
    ServiceProbe _hasLocalService;
};

} // namespace Marlo
