/*
 * Plays back a queue of scripted payment outcomes. The helper methods each build one Script and
 * append it through Push; the overriding Pay records the request, takes the front script and
 * delivers a copy of its answer from a real-time timer. The login check has its own state and does
 * not touch the queue.
 */
#include "platform/minigame/FakeMiniGamePayment.h"

#include "kiln/engine/FrameTimers.h"

#include <utility>

namespace KilnEngine::MiniGame {

void FakeMiniGamePayment::Push(Script script) { m_Scripts.push_back(std::move(script)); }

void FakeMiniGamePayment::Pay(std::string platformOrderId, std::string sign, std::string receipt, bool sandbox, double delaySeconds) {
    Script script;
    script.Answer.Result = PaymentAnswer::Outcome::Paid;
    script.Answer.PlatformOrderId = std::move(platformOrderId);
    script.Answer.Sign = std::move(sign);
    script.Answer.Receipt = std::move(receipt);
    script.Answer.IsSandBox = sandbox;
    script.DelaySeconds = delaySeconds;
    Push(std::move(script));
}

// Sets ForcedOrderId, which replaces the request's order id in the answer.
void FakeMiniGamePayment::PayForOrder(std::string orderId, std::string platformOrderId) {
    Script script;
    script.Answer.Result = PaymentAnswer::Outcome::Paid;
    script.Answer.PlatformOrderId = std::move(platformOrderId);
    script.ForcedOrderId = std::move(orderId);
    Push(std::move(script));
}

void FakeMiniGamePayment::Fail(std::string detail) {
    Script script;
    script.Answer.Result = PaymentAnswer::Outcome::Failed;
    script.Answer.Detail = std::move(detail);
    Push(std::move(script));
}

void FakeMiniGamePayment::Cancel() {
    Script script;
    script.Answer.Result = PaymentAnswer::Outcome::Cancelled;
    Push(std::move(script));
}

// Silence takes a turn in the queue like any other script.
void FakeMiniGamePayment::NeverAnswer() {
    Script script;
    script.Never = true;
    Push(std::move(script));
}

void FakeMiniGamePayment::Pay(const PaymentRequest& request, std::function<void(const PaymentAnswer&)> done) {
    m_Requests.push_back(request);
    Script script;
    if (m_Scripts.empty()) {
        // Result keeps its default, Failed, so only the detail needs filling.
        script.Answer.Detail = kNothingScripted;
    } else {
        script = m_Scripts.front();
        // The last script is copied but not removed: with A and B queued, three payments get A, B,
        // B. A script pushed after that waits behind B, which is served once more first.
        if (m_Scripts.size() > 1) m_Scripts.pop_front();
    }
    // The request is recorded and the script used up even when nothing will be delivered.
    if (script.Never || !done) return;
    PaymentAnswer answer = script.Answer;
    // Failed and cancelled answers leave OrderId as scripted.
    if (answer.Result == PaymentAnswer::Outcome::Paid) answer.OrderId = script.ForcedOrderId.value_or(request.OrderId);
    FrameTimers::After(script.DelaySeconds, FrameTimeKind::Realtime, [answer = std::move(answer), done = std::move(done)] { done(answer); });
}

void FakeMiniGamePayment::CheckLoginStatus(std::function<void(bool signedIn, const std::string& detail)> done) {
    ++m_LoginChecks;
    if (!done) return;
    // The state is copied at the time of the check, so a later SignedOut does not change an answer
    // already on its way.
    const std::optional<std::string> signedOut = m_SignedOut;
    FrameTimers::After(0.0, FrameTimeKind::Realtime, [signedOut, done = std::move(done)] { done(!signedOut, signedOut.value_or("")); });
}

} // namespace KilnEngine::MiniGame
