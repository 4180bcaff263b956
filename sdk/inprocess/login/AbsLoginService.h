#pragma once
// The template every in-process sign-in follows (Login): the platform step
// (LoginThirdPart) gives the platform's credentials, Dispatch turns them
// into a game user (the social login, then the channel login), the game
// user is completed with real-name and play-time facts, and each step
// reports its login telemetry step. A failure reports "login_err" and, for
// services that convert errors, becomes a LoginError. Main thread only.

#include "sdk/core/ImplType.h"
#include "sdk/core/records/ThirdPartUserInfo.h"
#include "sdk/core/records/UCenterUserInfo.h"
#include "sdk/core/records/UCenterUserPlusInfo.h"
#include "sdk/core/registry/IServiceLifecycle.h"
#include "sdk/core/services/IDeviceService.h"
#include "sdk/core/services/IGatewayService.h"
#include "sdk/core/services/ILoginService.h"
#include "sdk/core/services/IThirdPartLoginService.h"
#include "sdk/core/services/IUcenterLoginService.h"
#include "sdk/inprocess/login/LoginFlow.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Login {

class AbsLoginService : public Services::ILoginService,
                        public Svinner::IThirdPartLoginService,
                        public virtual Svinner::IUcenterLoginService,
                        public ::BrennSDK::Runtime::Core::Native::Server::Auxiliary::IServiceLifecycle,
                        public std::enable_shared_from_this<AbsLoginService> {
public:
    using UserPtr = std::shared_ptr<const Services::UserInfo>;
    using PlatformUser = std::optional<Svinner::ThirdPartUserInfo>;
    using AccountUser = std::shared_ptr<const Svinner::UCenterUserInfo>;
    using GameUser = std::optional<Svinner::UCenterUserPlusInfo>;

    // ILoginService
    AwaitablePtr<UserPtr> Login() override;
    void Logout() override {}
    // Not offered: throws System::NotImplementedException at the call.
    System::Action<> RegisterUserStateListener(const std::shared_ptr<Services::IUserStateListener>& listener) override;

    // IUcenterLoginService
    AwaitablePtr<GameUser> ChannelLogin(const std::optional<Svinner::UCenterUserInfo>& info) override;
    std::optional<std::string> GetChannelLoginTypeId() override;

    // IServiceLifecycle
    void OnServiceLoad() override {}
    void OnServiceStart() override;
    void OnServiceUnload() override {}

    virtual Services::Types::ImplType GetImplementationType() = 0;
    virtual AwaitablePtr<GameUser> Dispatch(const PlatformUser& info) = 0;
    // Not offered here: throws System::NotImplementedException at the call.
    virtual AwaitablePtr<AccountUser> SocialLogin(const PlatformUser& info);
    virtual std::optional<std::string> GetSocialLoginTypeId() { return std::string(); }
    virtual bool ConvertErrorByDefault() { return true; }

    // The error Login delivers for `error` when errors are converted.
    static std::exception_ptr ConvertError(const std::exception_ptr& error);

    const nlohmann::ordered_json& config() const { return m_Config; }

protected:
    // Fills a missing gateway or device service from the registry.
    void FillServices();

    std::shared_ptr<Services::IGatewayService> GatewayService;
    std::shared_ptr<Services::IDeviceService> DeviceService;
    nlohmann::ordered_json m_Config = nlohmann::ordered_json::object();
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Login
