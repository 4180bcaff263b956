/*
 * Reports the failure through the awaiter instead of throwing at the call, so LoginThirdPart still
 * returns an awaitable and its caller handles this error like that of any other platform step.
 */
#include "sdk/inprocess/login/WechatMNGLoginImpl.h"

#include "sdk/core/errors/SocialError.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Login {

AwaitablePtr<AbsLoginService::PlatformUser> WechatMNGLoginImpl::LoginThirdPart() {
    return Brenn::Base::Api::Awaitable::Create<PlatformUser>(
        [](AwaiterPtr<PlatformUser> awaiter) {
            awaiter->OnError(std::make_exception_ptr(Sverror::SocialError(std::string(kNotSupported))));
        },
        Brenn::Base::Api::Awaitable::AwaitableFlags::TryCaught);
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Login
