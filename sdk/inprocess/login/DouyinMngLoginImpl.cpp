/*
 * Hands the platform step of the sign-in to MiniGameSignInStep, with the Douyin kind and this
 * service's config.
 */
#include "sdk/inprocess/login/DouyinMngLoginImpl.h"

#include "sdk/inprocess/login/MiniGameSignInStep.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Login {

AwaitablePtr<AbsLoginService::PlatformUser> DouyinMngLoginImpl::LoginThirdPart() {
    return MiniGameSignInStep::SignIn(KilnEngine::MiniGame::SignInKind::Douyin, config(), std::string());
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Login
