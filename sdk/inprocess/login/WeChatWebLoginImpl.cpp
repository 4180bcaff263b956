/*
 * Runs the shared OAuth step for WeChat, taking the application id from the configuration member
 * "appid", spelled without an underscore.
 */
#include "sdk/inprocess/login/WeChatWebLoginImpl.h"

#include "sdk/inprocess/login/MiniGameSignInStep.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Login {

AwaitablePtr<AbsLoginService::PlatformUser> WeChatWebLoginImpl::LoginThirdPart() {
    return MiniGameSignInStep::SignIn(KilnEngine::MiniGame::SignInKind::WeChatWeb, config(), "appid");
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Login
