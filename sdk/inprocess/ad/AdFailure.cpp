/*
 * Turns the host's answers into the load results and errors callers receive, with a failed show
 * reported as an AdError that carries the code and message in an inner SDKError.
 */
#include "sdk/inprocess/ad/AdFailure.h"

#include "kiln/base/StringUtil.h"
#include "sdk/core/SDKError.h"
#include "sdk/core/errors/AdError.h"

namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad {

using Quillon::BrennSDK::Native::Server::Sverror::AdError;
using Quillon::BrennSDK::Native::Server::Sverror::SDKError;

Quillon::BrennSDK::Services::AdLoadResult LoadResultOf(bool flag, int32_t code, const std::string& msg) {
    Quillon::BrennSDK::Services::AdLoadResult result;
    result.Flag = flag;
    result.Code = code;
    result.Msg = msg;
    return result;
}

// Two exception layers: the SDKError becomes an exception_ptr of its own and is passed as the
// cause, so a catcher of the AdError can still reach `code` and `msg`.
std::exception_ptr PlayErrorOf(int32_t code, const std::string& msg) {
    SDKError cause{code};
    cause.Message = msg;
    return std::make_exception_ptr(AdError::PlayError(std::make_exception_ptr(cause)));
}

std::exception_ptr ShowFailureOf(const KilnEngine::MiniGame::AdShowAnswer& answer, KilnEngine::MiniGame::AdKind kind) {
    using Outcome = KilnEngine::MiniGame::AdShowAnswer::Outcome;
    switch (answer.Result) {
    case Outcome::Watched: return nullptr;
    case Outcome::ClosedEarly:
        if (kind == KilnEngine::MiniGame::AdKind::Interstitial) return nullptr;
        return std::make_exception_ptr(AdError::CancleWatchError());
    case Outcome::Failed: break;
    }
    // Reached by Failed and by any value the switch does not list, so an unknown outcome counts as
    // a failure, not as a finished show.
    return PlayErrorOf(answer.Code, answer.Message);
}

std::string LowerText(const std::string& text) { return System::StringUtil::ToLowerInvariant(text); }

} // namespace BrennSDK::Runtime::Core::Native::Server::Svimpl::Ad
