#pragma once
// Who is signed in: the current account user (the user centre's), the
// current game user (after the channel login) and the user whose account
// is pending deletion. The account user and a game-uid-to-account-user map
// are kept sealed in the preferences ("cached-tavren-user-key",
// "cached-tavren-user-map-key"), so a later start can renew the account
// user with its refresh token; the game user is never stored.
//
// A stored value that does not read (damaged, another form) reads as
// absent with one warning: it would otherwise fail every start. Main
// thread only; Instance may be called from any thread.

#include "sdk/core/ImplType.h"
#include "sdk/core/records/UCenterUserInfo.h"
#include "sdk/core/records/UCenterUserPlusInfo.h"
#include "sdk/core/records/UnregisterUserInfo.h"
#include "sdk/core/records/UserRecorder.h"
#include "sdk/core/services/ILoginStatusManager.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Login {

class LoginStatusManager : public Svinner::ILoginStatusManager {
public:
    static constexpr const char* cachedTavrenUserKey = "cached-tavren-user-key";
    static constexpr const char* cachedTavrenUserMapKey = "cached-tavren-user-map-key";

    static const std::shared_ptr<LoginStatusManager>& Instance();
    // Drops the instance: the next Instance reads the store again.
    static void ResetForTests();

    LoginStatusManager();

    void UpdateTavrenUser(const std::optional<Svinner::UCenterUserInfo>& user, Services::Types::ImplType type) override;
    void UpdateGameUser(const std::optional<Svinner::UCenterUserInfo>& user, Services::Types::ImplType type) override;
    // The channel login's game user: its account uid ties it to the account user in the map.
    void UpdateGameUser(const Svinner::UCenterUserPlusInfo& user, Services::Types::ImplType type);
    std::optional<Svinner::UserRecorder> GetTavrenUser() override { return mTavrenUser; }
    std::optional<Svinner::UserRecorder> GetGameUser() override { return mGameUser; }
    std::optional<Svinner::UserRecorder> GetCachedTavrenUser() override;
    std::optional<Svinner::UserRecorder> GetCachedTavrenUserByUid(const std::optional<std::string>& uid) override;
    bool IsTavrenUserSignIn() override { return mTavrenUser.has_value(); }
    bool IsGameUserSignIn() override { return mGameUser.has_value(); }
    std::optional<std::string> GetTavrenToken() override;
    std::optional<std::string> GetGameUid() override;
    void UpdateUnregisterUser(const std::optional<Svinner::UnregisterUserInfo>& user) override { mUnregisterUser = user; }
    std::optional<Svinner::UnregisterUserInfo> GetUnregisterUser() override { return mUnregisterUser; }
    bool IsCurrentUnregisterUser() override { return mUnregisterUser.has_value(); }

private:
    void UpdateTavrenUserCache(const Svinner::UserRecorder& user, const std::optional<std::string>& gameUid);
    nlohmann::ordered_json ParseTavrenUserMapFromStorage();

    std::optional<Svinner::UserRecorder> mTavrenUser;
    std::optional<Svinner::UserRecorder> mGameUser;
    std::optional<Svinner::UnregisterUserInfo> mUnregisterUser;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Login
