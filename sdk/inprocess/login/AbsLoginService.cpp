/*
 * Builds a sign-in as a chain of awaitables in which each step starts from the result of the one
 * before. Login links the platform step, Dispatch and the real-name update, and puts a single
 * error handler at the end of the chain. ChannelLogin is the part that a subclass's Dispatch can
 * call to get the game user. The gateway and device services are cached in members, which
 * FillServices completes before they are used.
 */
#include "sdk/inprocess/login/AbsLoginService.h"

#include "kiln/base/Exceptions.h"
#include "sdk/core/BrennLogger.h"
#include "sdk/core/config/ConfigManager.h"
#include "sdk/core/errors/GatewayError.h"
#include "sdk/core/errors/LoginError.h"
#include "sdk/core/errors/UCenterError.h"
#include "sdk/core/registry/NativeServiceManager.h"
#include "sdk/core/ServiceType.h"
#include "sdk/core/TypeId.h"
#include "sdk/inprocess/login/LoginUCenterHelper.h"
#include "sdk/inprocess/tools/LogHelpers.h"
#include "sdk/inprocess/tools/LoginSetp.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Login {

namespace {

using Services::Types::ImplType;
using Services::Types::ServiceType;
using Sverror::LoginError;
using Tools::LoginLogHelper;
using Tools::LoginSetp;

} // namespace

// Both pointers are cleared first because FillServices leaves a set pointer alone; without that, a
// restart would keep the earlier instances. A module that is absent or not a JSON object is
// replaced by an empty object, so readers of config() need not check its kind.
void AbsLoginService::OnServiceStart() {
    GatewayService.reset();
    DeviceService.reset();
    FillServices();
    const auto module = Quillon::Config::ConfigManager::Instance().GetConfig(ServiceType::LoginService, GetImplementationType());
    m_Config = module && module->is_object() ? *module : nlohmann::ordered_json::object();
}

// May be called any number of times: only an empty pointer costs a registry lookup. This also
// covers a login object that is used without OnServiceStart having run.
void AbsLoginService::FillServices() {
    if (!GatewayService)
        GatewayService = Svmgr::NativeServiceManager::GetService<Services::IGatewayService>(ServiceType::GatewayService, ImplType::Default);
    if (!DeviceService)
        DeviceService = Svmgr::NativeServiceManager::GetService<Services::IDeviceService>(ServiceType::DeviceService, ImplType::Default);
}

System::Action<> AbsLoginService::RegisterUserStateListener(const std::shared_ptr<Services::IUserStateListener>&) {
    throw System::NotImplementedException("AbsLoginService.RegisterUserStateListener");
}

AwaitablePtr<AbsLoginService::AccountUser> AbsLoginService::SocialLogin(const PlatformUser&) {
    throw System::NotImplementedException("AbsLoginService.SocialLogin");
}

std::optional<std::string> AbsLoginService::GetChannelLoginTypeId() {
    return Services::Types::TypeId::Channel(GetImplementationType());
}

// Missing input does not stop the call here: an absent info is passed on as a default record and
// an absent type id as empty text. The type id comes from a virtual call, so a subclass can change
// the channel without overriding this method.
AwaitablePtr<AbsLoginService::GameUser> AbsLoginService::ChannelLogin(const std::optional<Svinner::UCenterUserInfo>& info) {
    LoginLogHelper::Event(LoginSetp::login_helper_start);
    FillServices();
    auto login = LoginUCenterHelper::UCenterChannelLogin(info.value_or(Svinner::UCenterUserInfo{}), GetImplementationType(),
                                                         GetChannelLoginTypeId().value_or(""), GatewayService, DeviceService);
    return Then<GameUser, GameUser>(login, [](const GameUser& user, const AwaiterPtr<GameUser>& awaiter) {
        LoginLogHelper::Event(LoginSetp::login_helper_success);
        awaiter->OnSuccess(user);
    });
}

AwaitablePtr<AbsLoginService::UserPtr> AbsLoginService::Login() {
    LoginLogHelper::Event(LoginSetp::login_start);
    // Each later step holds self, which keeps the service alive while a sign-in is under way. The
    // object must therefore be owned by a shared_ptr, otherwise shared_from_this throws.
    std::shared_ptr<AbsLoginService> self = shared_from_this();
    // Runs within the call to Login, so a subclass that reads its stored arguments here takes them
    // as they are now.
    auto platform = LoginThirdPart();
    auto game = Then<GameUser, PlatformUser>(platform, [self](const PlatformUser& user, const AwaiterPtr<GameUser>& awaiter) {
        // Both outcomes of the inner awaitable are passed to the outer awaiter; without either
        // one, that outcome would leave the sign-in unanswered.
        self->Dispatch(user)->Await(Brenn::Base::Api::Awaiter::Create<GameUser>(
            [awaiter](const GameUser& game) { awaiter->OnSuccess(game); },
            [awaiter](std::exception_ptr error) { awaiter->OnError(std::move(error)); },
            Brenn::Base::Api::Awaiter::AwaiterFlags::OneChance));
    });
    auto completed = Then<UserPtr, GameUser>(game, [self](const GameUser& user, const AwaiterPtr<UserPtr>& awaiter) {
        LoginLogHelper::Event(LoginSetp::login_success);
        const Svinner::UCenterUserPlusInfo gameUser = user.value_or(Svinner::UCenterUserPlusInfo{});
        // The attachment may carry the platform's ids: its length only.
        Wendal::Cross::Impl::BrennLogger::Log("Attach = " + std::to_string(gameUser.Attach.value_or("").size()) + " chars");
        self->FillServices();
        LoginUCenterHelper::UpdateUserRealName(gameUser, self->DeviceService)
            ->Await(Brenn::Base::Api::Awaiter::Create<UserPtr>(
                [awaiter](const UserPtr& done) { awaiter->OnSuccess(done); },
                [awaiter](std::exception_ptr error) { awaiter->OnError(std::move(error)); },
                Brenn::Base::Api::Awaiter::AwaiterFlags::OneChance));
    });
    return MapError<UserPtr>(completed, [self](std::exception_ptr error) {
        LoginLogHelper::Event(LoginSetp::login_err, error);
        // The failure has been reported by now with its original error, whether or not it is
        // converted. With conversion off the caller gets that same error and nothing is dumped.
        if (!self->ConvertErrorByDefault()) return error;
        std::exception_ptr converted = ConvertError(error);
        Tools::ErrorLogHelper::Dump(converted);
        return converted;
    });
}

// Rethrows the error to find its type, so it must not be null. A LoginError is returned as it is,
// which keeps an error that an earlier step has already wrapped from being wrapped twice. As an
// example, a GatewayError becomes a LoginGatewayError, while a std::runtime_error falls through to
// UnknowError.
std::exception_ptr AbsLoginService::ConvertError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const LoginError&) {
        return error;
    } catch (const Sverror::UCenterError&) {
        return std::make_exception_ptr(LoginError::UserCenterError(error));
    } catch (const Sverror::GatewayError&) {
        return std::make_exception_ptr(LoginError::LoginGatewayError(error));
    } catch (...) {
        return std::make_exception_ptr(LoginError::UnknowError(error));
    }
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Login
