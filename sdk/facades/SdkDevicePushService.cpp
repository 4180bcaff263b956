/*
 * Registers the player's role and labels for device push and reads the notification status. The
 * role call asks hasService first; the other two go straight to GetProvider inside the started
 * lambda, so a missing service is met there as a failed start.
 */
#include "sdk/facades/SdkDevicePushService.h"

#include "sdk/facades/SdkOperations.h"

#include "sdk/core/CrossVoid.h"

#include <tuple>
#include <utility>

namespace Marlo {

using Brenn::Base::Boxed::CrossVoid;
using Quillon::BrennSDK::Services::IDevicePushService;
using Quillon::BrennSDK::Services::Role;

std::shared_ptr<IDevicePushService> SdkDevicePushService::GetProvider() {
    return Operations::Require(SelectProvider(m_Service, DefaultProvider), IDevicePushService::InterfaceName);
}

bool SdkDevicePushService::hasService() {
    return _hasService.Has([] { return SdkService<IDevicePushService>::GetService(DefaultProvider) != nullptr; });
}

void SdkDevicePushService::RegisterRoleToService(const RolePtr& roleInfo, RegisteredCallback callback) {
    // Answered (false) without the service too: a script waiting on it never hangs.
    if (!hasService()) {
        if (callback) callback(false);
        return;
    }
    // Copied before the platform is asked; a null role is passed on as null.
    const std::optional<Role> role = roleInfo ? std::optional<Role>(*roleInfo) : std::nullopt;
    // CodesAt::None leaves the script a single flag: true when the platform completes, false as
    // the neutral answer.
    AsyncCall<CodesAt::None, CrossVoid, RegisteredCallback, std::tuple<bool>>{
        .Label = "SdkDevicePushService.RegisterRoleToService",
        .Done = std::move(callback),
        .Neutral = std::tuple<bool>(false),
        .Convert = [](const CrossVoid&) { return std::optional<std::tuple<bool>>(true); },
        .Errors = DeliveredErrors::Caught,
        .StartLabel = "SdkDevicePushService.RegisterRoleToService>"}
        .Run([&] { return GetProvider()->RegisterRoleToService(role); });
}

void SdkDevicePushService::RegisterLabelToService(const Labels& labels, LabelsCallback callback) {
    // The empty tuple adds no value, so the callback receives just code and subCode.
    AsyncCall<CodesAt::First, CrossVoid, LabelsCallback, std::tuple<>>{
        .Label = "SdkDevicePushService.RegisterLabelToService", .Done = std::move(callback)}
        .Run([&] { return GetProvider()->RegisterLabelToService(labels); });
}

void SdkDevicePushService::CheckNotificationStatus(StatusCallback callback) {
    // CodesAt::Last gives (status, code, subCode), with 0 as the neutral status. Changing the
    // position would silently swap integers of the same type.
    AsyncCall<CodesAt::Last, int32_t, StatusCallback, std::tuple<int32_t>>{
        .Label = "SdkDevicePushService.CheckNotificationStatus",
        .Done = std::move(callback),
        .Neutral = std::tuple<int32_t>(0),
        .Convert = [](const int32_t& status) { return std::optional<std::tuple<int32_t>>(status); }}
        .Run([&] { return GetProvider()->CheckNotificationStatus(); });
}

} // namespace Marlo
