#pragma once
// The platform step of the mini-game sign-ins: asks the installed host
// (KilnEngine::MiniGame::MiniGameHost) once per await and delivers the
// platform's token, user id and attachment (IsTourist false), or a
// SocialError: no host or a failed sign-in (901001), a denied one (901002).
//
// The OAuth pages need the module's "redirect_url" (a configuration without
// it fails the step) and get a fresh random state per request; an answer
// carrying another state is refused (901001): it did not come from this
// request.

#include "platform/minigame/MiniGameSignIn.h"
#include "sdk/core/records/ThirdPartUserInfo.h"
#include "sdk/inprocess/login/LoginFlow.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Login {

class MiniGameSignInStep {
public:
    using PlatformUser = std::optional<Svinner::ThirdPartUserInfo>;

    // `appIdMember`: the configuration member of the OAuth page's application id ("" for Douyin).
    static AwaitablePtr<PlatformUser> SignIn(KilnEngine::MiniGame::SignInKind kind, const nlohmann::ordered_json& config,
                                             const std::string& appIdMember);
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Login
