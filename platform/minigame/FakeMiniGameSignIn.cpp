/*
 * Plays back scripted sign-in outcomes from a separate queue for each SignInKind, so scripts for
 * one kind never answer another. The helpers build a Script and hand it to Push; SignIn records
 * the request, picks from the queue of the request's kind and answers from a real-time timer.
 */
#include "platform/minigame/FakeMiniGameSignIn.h"

#include "kiln/engine/FrameTimers.h"

#include <memory>
#include <utility>

namespace KilnEngine::MiniGame {

// The first push for a kind creates its queue.
void FakeMiniGameSignIn::Push(SignInKind kind, Script script) { m_Scripts[kind].push_back(std::move(script)); }

void FakeMiniGameSignIn::Approve(SignInKind kind, std::string token, std::string uid, std::string attach,
                                 double delaySeconds) {
    Script script;
    script.Answer.Result = SignInAnswer::Outcome::Approved;
    script.Answer.Token = std::move(token);
    script.Answer.Uid = std::move(uid);
    script.Answer.Attach = std::move(attach);
    script.DelaySeconds = delaySeconds;
    Push(kind, std::move(script));
}

// Attach stays empty and the delay zero; a test that needs either with a forced state can Push its
// own Script.
void FakeMiniGameSignIn::ApproveWithState(SignInKind kind, std::string token, std::string uid, std::string state) {
    Script script;
    script.Answer.Result = SignInAnswer::Outcome::Approved;
    script.Answer.Token = std::move(token);
    script.Answer.Uid = std::move(uid);
    script.ForcedState = std::move(state);
    Push(kind, std::move(script));
}

void FakeMiniGameSignIn::Deny(SignInKind kind, std::string reason) {
    Script script;
    script.Answer.Result = SignInAnswer::Outcome::Denied;
    script.Answer.Reason = std::move(reason);
    Push(kind, std::move(script));
}

void FakeMiniGameSignIn::Fail(SignInKind kind, std::string reason) {
    Script script;
    script.Answer.Result = SignInAnswer::Outcome::Failed;
    script.Answer.Reason = std::move(reason);
    Push(kind, std::move(script));
}

void FakeMiniGameSignIn::NeverAnswer(SignInKind kind) {
    Script script;
    script.Never = true;
    Push(kind, std::move(script));
}

void FakeMiniGameSignIn::SignIn(const SignInRequest& request, std::function<void(const SignInAnswer&)> done) {
    m_Requests.push_back(request);
    Script script;
    auto queue = m_Scripts.find(request.Kind);
    // A kind that was never scripted has no map entry; find keeps the lookup from adding one.
    if (queue == m_Scripts.end() || queue->second.empty()) {
        script.Answer.Result = SignInAnswer::Outcome::Failed;
        script.Answer.Reason = kNothingScripted;
    } else {
        script = queue->second.front();
        // Removes the script only while another follows: Deny then Approve gives one denial, then
        // approvals for every later request of that kind until more is pushed.
        if (queue->second.size() > 1) queue->second.pop_front();
    }
    // Neither case reaches the timer, so Answered does not count them, though Requests does.
    if (script.Never || !done) return;
    SignInAnswer answer = script.Answer;
    // Echoing the request's state lets the caller's comparison succeed; a forced state replaces
    // it, even an empty one.
    if (answer.Result == SignInAnswer::Outcome::Approved) answer.State = script.ForcedState.value_or(request.State);
    FrameTimers::After(script.DelaySeconds, FrameTimeKind::Realtime,
                       [answered = m_Answered, answer = std::move(answer), done = std::move(done)] {
                           // Counted before done runs, so a callback that reads Answered sees its
                           // own answer included.
                           ++*answered;
                           done(answer);
                       });
}

} // namespace KilnEngine::MiniGame
