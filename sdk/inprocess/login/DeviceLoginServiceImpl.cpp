/*
 * Signs a tourist in with the device id standing in for a third-party account. LoginThirdPart
 * returns the id as the Uid of a tourist user, and SocialLogin sends that Uid back as device_id,
 * with the device's OS and type, through SendSocialLogin. Both call FillServices before they read
 * DeviceService.
 */
#include "sdk/inprocess/login/DeviceLoginServiceImpl.h"

#include "sdk/inprocess/net/GatewayPath.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Login {

AwaitablePtr<AbsLoginService::PlatformUser> DeviceLoginServiceImpl::LoginThirdPart() {
    // Captured by the lambda so the service outlives this call; the downcast there holds because
    // self is this very object.
    std::shared_ptr<AbsLoginService> self = shared_from_this();
    return Brenn::Base::Api::Awaitable::Create<PlatformUser>(
        [self](AwaiterPtr<PlatformUser> awaiter) {
            auto* device = static_cast<DeviceLoginServiceImpl*>(self.get());
            device->FillServices();
            Svinner::ThirdPartUserInfo user;
            user.Uid = device->DeviceService->GetMarloDeviceId();
            user.IsTourist = true;
            awaiter->OnSuccess(user);
        },
        Brenn::Base::Api::Awaitable::AwaitableFlags::TryCaught);
}

AwaitablePtr<AbsLoginService::AccountUser> DeviceLoginServiceImpl::SocialLogin(const std::optional<Svinner::ThirdPartUserInfo>& info) {
    FillServices();
    SocialRequest request;
    request.httpPath = Net::GatewayPath::HttpPath::ucenter_device_login;
    request.body = {{"device_id", TextOrNull(info ? info->Uid : std::nullopt)},
                    {"device_os", TextOrNull(DeviceService->GetDeviceOs())},
                    {"device_type", TextOrNull(DeviceService->GetDeviceType())}};
    request.saveType = Services::Types::ImplType::Device;
    request.isTourist = true;
    return SendSocialLogin(std::move(request));
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Login
