/*
 * Downloads the upgrade record with retries and reports one final answer. Start hands Run's
 * routine to CoroutineManager, and the routine sends a request, polls it once per frame and either
 * delivers or waits and tries again. Every outcome goes through Deliver, so a throwing callback is
 * handled in one place. The same answer object is filled across all attempts.
 */
#include "startup/launch/UpgradeInfoFetch.h"

#include "foundation/CoroutineManager.h"

#include "kiln/base/Exceptions.h"
#include "kiln/engine/Debug.h"
#include "kiln/engine/YieldInstructions.h"
#include "kiln/engine/net/WebRequest.h"

#include <exception>
#include <memory>
#include <utility>

namespace Launch {

namespace {

using KilnEngine::Networking::WebRequest;

// A sent request, or null with the reason (an address the request refuses).
std::shared_ptr<WebRequest> Send(const std::string& url, std::string& error) {
    // A request that throws while being built or sent becomes a null with a reason, so the loop
    // counts it as a failed attempt and retries.
    try {
        std::shared_ptr<WebRequest> request = WebRequest::Get(url);
        request->set_timeout(UpgradeInfoFetch::kTimeoutSeconds);
        request->SendWebRequest();
        return request;
    } catch (...) {
        error = System::DescribeException(std::current_exception());
        return nullptr;
    }
}

void Deliver(const UpgradeInfoFetch::Callback& done, const UpgradeInfoAnswer& answer) {
    if (!done) return;
    // The callback's exception is logged here so that it doesn't escape into the routine.
    try {
        done(answer);
    } catch (...) {
        KilnEngine::Debug::LogError("UpgradeInfoFetch.Run, Exception:" +
                                    System::DescribeException(std::current_exception()));
    }
}

// A lambda, not a function: clang 14 can't build static or free coroutines
// with its function type check (-fsanitize=function) and coverage on.
constexpr auto kFetch = [](std::string url, UpgradeInfoFetch::Callback done) -> KilnEngine::Routine {
    UpgradeInfoAnswer answer;
    while (true) {
        ++answer.attempts;
        std::string error;
        std::shared_ptr<WebRequest> request = Send(url, error);
        if (request) {
            while (!request->isDone()) co_await KilnEngine::NextFrame{};
            // The status is tested before the result, so a 404 ends the fetch without retries
            // however the request classes it.
            if (request->responseCode() == UpgradeInfoFetch::kNotFoundStatus) {
                answer.kind = UpgradeInfoAnswer::Kind::NotFound;
                Deliver(done, answer);
                co_return;
            }
            if (request->result() == KilnEngine::Networking::WebRequestResult::Success) {
                answer.kind = UpgradeInfoAnswer::Kind::Answered;
                // Without a download handler the answer still counts as Answered, with an empty
                // text.
                if (auto body = request->downloadHandler()) answer.text = body->text();
                Deliver(done, answer);
                co_return;
            }
            error = request->error();
        }
        // A later success doesn't clear this, so readers must go by kind and not by an empty
        // error.
        answer.error = error;
        // Tested before the wait: five failed attempts have four pauses of 3 s between them and
        // none after the last.
        if (answer.attempts >= UpgradeInfoFetch::kMaxAttempts) {
            answer.kind = UpgradeInfoAnswer::Kind::Failed;
            Deliver(done, answer);
            co_return;
        }
        request.reset();
        co_await KilnEngine::WaitForSeconds{UpgradeInfoFetch::kRetryIntervalSeconds};
    }
};

} // namespace

KilnEngine::Coroutine UpgradeInfoFetch::Start(std::string url, Callback done) {
    return CoroutineManager::StartCoroutine(Run(std::move(url), std::move(done)));
}

KilnEngine::Routine UpgradeInfoFetch::Run(std::string url, Callback done) {
    return kFetch(std::move(url), std::move(done));
}

} // namespace Launch
