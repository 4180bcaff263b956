/*
 * Splits a platform sign-in between two moments. The configuration is read as soon as SignIn is
 * called, while the host lookup, the random state and the request belong to the callback that
 * serves the await. Failures found in that callback, including a bad configuration, go to the
 * awaiter, so the caller has one place to handle them. The host's answer arrives in a second
 * callback, which ends the await with either a user or a SocialError.
 */
#include "sdk/inprocess/login/MiniGameSignInStep.h"

#include "kiln/base/Guid.h"
#include "sdk/core/errors/SocialError.h"

namespace Quillon::BrennSDK::Native::Server::Svimpl::Login {

namespace {

using KilnEngine::MiniGame::SignInAnswer;
using KilnEngine::MiniGame::SignInKind;
using Sverror::SocialError;

// Gives "" for an empty name, a missing member or a value that is not a string. The contains test
// has to come before the indexing, because operator[] on a const json must not be given an absent
// key.
std::string TextMember(const nlohmann::ordered_json& config, const std::string& name) {
    if (name.empty() || !config.is_object() || !config.contains(name) || !config[name].is_string()) return "";
    return config[name].get<std::string>();
}

// The error is taken by value, so setting SubMsg changes this copy alone; an empty reason leaves
// the SubMsg it came with.
std::exception_ptr Failure(SocialError error, const std::string& reason) {
    if (!reason.empty()) error.SubMsg = reason;
    return std::make_exception_ptr(error);
}

} // namespace

AwaitablePtr<MiniGameSignInStep::PlatformUser> MiniGameSignInStep::SignIn(SignInKind kind, const nlohmann::ordered_json& config,
                                                                          const std::string& appIdMember) {
    // Every kind except Douyin counts as OAuth, so a kind added to the enum gets the redirect_url
    // requirement and a state unless it is excluded here.
    const bool oauth = kind != SignInKind::Douyin;
    const bool hasRedirect = config.is_object() && config.contains("redirect_url") && config["redirect_url"].is_string();
    KilnEngine::MiniGame::SignInRequest request;
    request.Kind = kind;
    if (oauth) {
        request.AppId = TextMember(config, appIdMember);
        request.RedirectUrl = TextMember(config, "redirect_url");
    }
    return Brenn::Base::Api::Awaitable::Create<PlatformUser>(
        [request, oauth, hasRedirect](AwaiterPtr<PlatformUser> awaiter) mutable {
            // The test is on presence and type: a missing redirect_url or a number fails here,
            // whereas an empty string passes.
            if (oauth && !hasRedirect) {
                awaiter->OnError(Failure(SocialError::LoadFailed(), "the module has no redirect_url"));
                return;
            }
            const auto host = KilnEngine::MiniGame::MiniGameHost::SignIn();
            if (!host) {
                awaiter->OnError(Failure(SocialError::LoadFailed(), "no sign-in host"));
                return;
            }
            // Made inside the callback rather than beside the other request fields, so the state
            // belongs to this run. The answer callback keeps its own copy for the comparison;
            // Douyin's answer is compared too, against the default state.
            if (oauth) request.State = System::Guid::NewGuid().ToString("N");
            const std::string state = request.State;
            host->SignIn(request, [awaiter, state](const SignInAnswer& answer) {
                switch (answer.Result) {
                case SignInAnswer::Outcome::Approved:
                    if (answer.State != state) {
                        awaiter->OnError(Failure(SocialError::LoadFailed(), "the answer's state is not the request's"));
                        return;
                    }
                    awaiter->OnSuccess(Svinner::ThirdPartUserInfo{answer.Token, answer.Uid, answer.Attach, false});
                    return;
                case SignInAnswer::Outcome::Denied:
                    awaiter->OnError(Failure(SocialError::CancelLogin(), answer.Reason));
                    return;
                case SignInAnswer::Outcome::Failed:
                    awaiter->OnError(Failure(SocialError::LoadFailed(), answer.Reason));
                    return;
                }
            });
        },
        Brenn::Base::Api::Awaitable::AwaitableFlags::TryCaught);
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Login
