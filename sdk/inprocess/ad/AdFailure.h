#pragma once
// Small pieces the ad service and its managers share: an awaitable that fails
// at once, an error's text for the loops' logs, and the managers' readings of
// the host's answers.

#include "platform/minigame/MiniGameAds.h"
#include "sdk/core/Awaitable.h"
#include "sdk/core/records/AdLoadResult.h"

#include <exception>
#include <memory>
#include <string>

namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad {

template <class T, class Error>
std::shared_ptr<Brenn::Base::Api::IAwaitable<T>> Failed(const Error& error) {
    auto failure = std::make_exception_ptr(error);
    return Brenn::Base::Api::Awaitable::Create<T>(
        [failure](std::shared_ptr<Brenn::Base::Api::IAwaiter<T>> awaiter) { awaiter->OnError(failure); },
        Brenn::Base::Api::Awaitable::AwaitableFlags::TryCaught);
}

inline std::string MessageOf(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "";
}

Quillon::BrennSDK::Services::AdLoadResult LoadResultOf(bool flag, int32_t code, const std::string& msg);
// AdError 903004 around an error with `code` and `msg` (its sub-code and sub-message).
std::exception_ptr PlayErrorOf(int32_t code, const std::string& msg);
// Null when the show counts as done: watched to the end, or an interstitial
// closed. A rewarded ad closed early is AdError 903005; a failure 903004.
std::exception_ptr ShowFailureOf(const KilnEngine::MiniGame::AdShowAnswer& answer, KilnEngine::MiniGame::AdKind kind);
// Lower-case ASCII, as references are made.
std::string LowerText(const std::string& text);

} // namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad
