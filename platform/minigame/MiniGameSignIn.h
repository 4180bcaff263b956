#pragma once
// KilnEngine::MiniGame: the mini-game hosts' sign-in as the in-process SDK
// reaches it - the QQ and WeChat OAuth 2.0 web authorisation pages and the
// Douyin host's login. The real hosts are outside this program; a target
// installs its host through MiniGameHost, tests install FakeMiniGameSignIn.
//
// A sign-in is asked once per request and answered once, on the main thread,
// in a later frame (never inside SignIn), or never (the user walked away).
// For the OAuth pages the request carries the application id, the return
// address and a state text; the answer carries the state it was given, which
// the caller compares.

#include <functional>
#include <memory>
#include <string>

namespace KilnEngine::MiniGame {

enum class SignInKind { QQWeb, WeChatWeb, Douyin };

const char* SignInKindName(SignInKind kind);

struct SignInRequest {
    SignInKind Kind = SignInKind::QQWeb;
    std::string AppId;       // the OAuth pages' application id; "" for Douyin
    std::string RedirectUrl; // the OAuth pages' return address; "" for Douyin
    std::string State;       // the OAuth pages' state; "" for Douyin
};

struct SignInAnswer {
    enum class Outcome { Approved, Denied, Failed };

    Outcome Result = Outcome::Failed;
    // Approved: the platform's credentials and attachment text.
    std::string Token;
    std::string Uid;
    std::string Attach;
    std::string State; // as the page returned it
    // Denied or Failed: the host's reason.
    std::string Reason;
};

class IMiniGameSignIn {
public:
    virtual ~IMiniGameSignIn() = default;
    // `done` is called at most once, on the main thread, in a later frame.
    virtual void SignIn(const SignInRequest& request, std::function<void(const SignInAnswer&)> done) = 0;
};

// The installed host; null when the target has none.
class MiniGameHost {
public:
    static std::shared_ptr<IMiniGameSignIn> SignIn();
    static void SetSignIn(std::shared_ptr<IMiniGameSignIn> signIn);
    static void ResetForTests();
};

} // namespace KilnEngine::MiniGame
