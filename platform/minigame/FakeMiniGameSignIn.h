#pragma once
// A scriptable stand-in of the mini-game hosts' sign-in. Each kind has a
// queue of scripted answers, taken one per request in order; the last one
// stays for the requests after it. An answer comes in a later frame (after
// its delay, in real time) unless it is scripted never to come. With nothing
// scripted for a kind the sign-in fails ("no sign-in scripted").
//
//   auto host = std::make_shared<FakeMiniGameSignIn>();
//   host->Approve(SignInKind::QQWeb, "qq-token", "qq-uid", R"({"openid":"o1"})");
//   MiniGameHost::SetSignIn(host);
//
// An approval of an OAuth page returns the request's own state unless the
// script names another (a forged answer). Every request is recorded.
// Main thread only.

#include "platform/minigame/MiniGameSignIn.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace KilnEngine::MiniGame {

class FakeMiniGameSignIn : public IMiniGameSignIn {
public:
    static constexpr const char* kNothingScripted = "no sign-in scripted";

    struct Script {
        SignInAnswer Answer;
        bool Never = false;
        std::optional<std::string> ForcedState; // instead of the request's state
        double DelaySeconds = 0.0;
    };

    void Approve(SignInKind kind, std::string token, std::string uid, std::string attach, double delaySeconds = 0.0);
    // An approval carrying `state` instead of the request's.
    void ApproveWithState(SignInKind kind, std::string token, std::string uid, std::string state);
    void Deny(SignInKind kind, std::string reason);
    void Fail(SignInKind kind, std::string reason);
    void NeverAnswer(SignInKind kind);
    void Push(SignInKind kind, Script script);

    void SignIn(const SignInRequest& request, std::function<void(const SignInAnswer&)> done) override;

    const std::vector<SignInRequest>& Requests() const noexcept { return m_Requests; }
    // Answers given so far.
    int Answered() const noexcept { return *m_Answered; }

private:
    std::map<SignInKind, std::deque<Script>> m_Scripts;
    std::vector<SignInRequest> m_Requests;
    // Shared with the pending answers, which may outlive the fake.
    std::shared_ptr<int> m_Answered = std::make_shared<int>(0);
};

} // namespace KilnEngine::MiniGame
