/*
 * Runs the shared OAuth step for QQ, taking the application id from the configuration member
 * "app_id", spelled with an underscore.
 */
#include "sdk/inprocess/login/QQWebLoginImpl.h"

#include "sdk/inprocess/login/MiniGameSignInStep.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Login {

AwaitablePtr<AbsLoginService::PlatformUser> QQWebLoginImpl::LoginThirdPart() {
    return MiniGameSignInStep::SignIn(KilnEngine::MiniGame::SignInKind::QQWeb, config(), "app_id");
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Login
