/*
 * Holds a single process-wide sign-in shared by all kinds, and names the kinds as text.
 */
#include "platform/minigame/MiniGameSignIn.h"

#include <utility>

namespace KilnEngine::MiniGame {

namespace {

// Returned by reference, so the setter and the reset assign the static itself.
std::shared_ptr<IMiniGameSignIn>& Installed() {
    static std::shared_ptr<IMiniGameSignIn> s_SignIn;
    return s_SignIn;
}

} // namespace

const char* SignInKindName(SignInKind kind) {
    switch (kind) {
    case SignInKind::QQWeb: return "QQWeb";
    case SignInKind::WeChatWeb: return "WeChatWeb";
    case SignInKind::Douyin: return "Douyin";
    }
    return "?";
}

std::shared_ptr<IMiniGameSignIn> MiniGameHost::SignIn() { return Installed(); }

void MiniGameHost::SetSignIn(std::shared_ptr<IMiniGameSignIn> signIn) { Installed() = std::move(signIn); }

// Drops only this reference; callers still holding the pointer keep the object alive.
void MiniGameHost::ResetForTests() { Installed() = nullptr; }

} // namespace KilnEngine::MiniGame
