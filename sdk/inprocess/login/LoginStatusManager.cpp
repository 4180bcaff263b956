/*
 * Holds the signed-in users in memory and mirrors the account user to sealed preferences. The
 * constructor loads the stored account user, and UpdateTavrenUser rewrites it and refreshes its
 * entry in the map if there is one. New map entries come from the UpdateGameUser overload for
 * UCenterUserPlusInfo, so the account user has to be set before the channel login's game user is
 * reported.
 */
#include "sdk/inprocess/login/LoginStatusManager.h"

#include "kiln/base/Json.h"
#include "kiln/base/JsonOrderedParse.h"
#include "kiln/engine/Debug.h"
#include "sdk/inprocess/tools/SealedPreferences.h"

#include <mutex>
#include <set>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Login {

namespace {

using Json = nlohmann::ordered_json;
using Svinner::UserRecorder;
using Tools::SealedPreferences;

std::mutex s_InstanceLock;
std::shared_ptr<LoginStatusManager> s_Instance;
std::set<std::string> s_Warned;

void WarnOnce(const std::string& key) {
    // insert tells whether the key was new, so repeated reads of one damaged value log a single
    // warning until ResetForTests clears the set.
    if (s_Warned.insert(key).second)
        KilnEngine::Debug::LogWarning("LoginStatusManager: the stored value of \"" + key + "\" does not read; taken as absent");
}

// A stored recorder: none when empty; none with one warning when it does not read.
std::optional<UserRecorder> ReadRecorder(const Json& json, const std::string& key) {
    try {
        UserRecorder recorder = System::Json::FromJson<UserRecorder>(json);
        // A recorder that parses but has no User falls through to the same warning as one that
        // throws.
        if (recorder.User) return recorder;
    } catch (const std::exception&) {
    }
    WarnOnce(key);
    return std::nullopt;
}

} // namespace

const std::shared_ptr<LoginStatusManager>& LoginStatusManager::Instance() {
    std::lock_guard<std::mutex> guard(s_InstanceLock);
    if (!s_Instance) s_Instance = std::make_shared<LoginStatusManager>();
    return s_Instance;
}

void LoginStatusManager::ResetForTests() {
    std::lock_guard<std::mutex> guard(s_InstanceLock);
    s_Instance.reset();
    s_Warned.clear();
}

// GetCachedTavrenUser reads no member, so it can run while the members are still being
// initialised. Instance calls this under s_InstanceLock, so nothing reached from here may call
// Instance, or it would deadlock.
LoginStatusManager::LoginStatusManager() : mTavrenUser(GetCachedTavrenUser()) {}

void LoginStatusManager::UpdateTavrenUser(const std::optional<Svinner::UCenterUserInfo>& user, Services::Types::ImplType type) {
    UserRecorder recorder(user.value_or(Svinner::UCenterUserInfo{}), type);
    mTavrenUser = recorder;
    mUnregisterUser.reset();
    SealedPreferences::SetString(cachedTavrenUserKey, System::Json::ToJson(recorder).dump());
    // Without a game uid this can only replace an entry the account already has; it never adds
    // one.
    UpdateTavrenUserCache(recorder, std::nullopt);
}

void LoginStatusManager::UpdateGameUser(const std::optional<Svinner::UCenterUserInfo>& user, Services::Types::ImplType type) {
    mGameUser = UserRecorder(user.value_or(Svinner::UCenterUserInfo{}), type);
}

void LoginStatusManager::UpdateGameUser(const Svinner::UCenterUserPlusInfo& user, Services::Types::ImplType type) {
    mGameUser = UserRecorder(user, type);
    // The identity must be present before the comparison, since two absent optionals compare equal
    // and would tie unrelated users together.
    if (mTavrenUser && mTavrenUser->User && user.TavrenUserIdentity && user.TavrenUserIdentity == mTavrenUser->User->UID)
        UpdateTavrenUserCache(*mTavrenUser, user.UID.value_or(""));
}

std::optional<UserRecorder> LoginStatusManager::GetCachedTavrenUser() {
    const std::string text = SealedPreferences::GetString(cachedTavrenUserKey);
    if (text.empty()) return std::nullopt;
    Json json;
    try {
        json = System::Json::ParseOrdered(text);
    } catch (const std::exception&) {
        WarnOnce(cachedTavrenUserKey);
        return std::nullopt;
    }
    return ReadRecorder(json, cachedTavrenUserKey);
}

std::optional<UserRecorder> LoginStatusManager::GetCachedTavrenUserByUid(const std::optional<std::string>& uid) {
    const Json map = ParseTavrenUserMapFromStorage();
    auto member = map.find(uid.value_or(""));
    // An absent uid is looked up as "", so it is tested as well: an entry stored under "" must not
    // answer for it.
    if (!uid || member == map.end()) return std::nullopt;
    return ReadRecorder(*member, cachedTavrenUserMapKey);
}

std::optional<std::string> LoginStatusManager::GetTavrenToken() {
    // Signed out gives "" rather than nullopt, so a request body built with TextOrNull carries an
    // empty string instead of null.
    if (!mTavrenUser || !mTavrenUser->User) return std::string();
    return mTavrenUser->User->Token.value_or("");
}

std::optional<std::string> LoginStatusManager::GetGameUid() {
    if (!mGameUser || !mGameUser->User) return std::string();
    return mGameUser->User->UID.value_or("");
}

Json LoginStatusManager::ParseTavrenUserMapFromStorage() {
    const std::string text = SealedPreferences::GetString(cachedTavrenUserMapKey);
    if (text.empty()) return Json::object();
    try {
        Json map = System::Json::ParseOrdered(text);
        // Other JSON forms are refused because writing a member by key into an array or a string
        // would throw.
        if (map.is_object()) return map;
    } catch (const std::exception&) {
    }
    WarnOnce(cachedTavrenUserMapKey);
    return Json::object();
}

void LoginStatusManager::UpdateTavrenUserCache(const UserRecorder& user, const std::optional<std::string>& gameUid) {
    Json map = ParseTavrenUserMapFromStorage();
    const Json value = System::Json::ToJson(user);
    bool changed = false;
    if (gameUid) {
        map[*gameUid] = value;
        changed = true;
    } else {
        const std::optional<std::string> accountUid = user.User ? user.User->UID : std::nullopt;
        // Entries are keyed by game uid, so the account is found by the uid inside. With {"G7":
        // {"user": {"uid": "A1"}}} and account A1, the value under G7 is replaced and the search
        // stops.
        for (auto it = map.begin(); accountUid && it != map.end(); ++it) {
            const Json& stored = it.value();
            if (!stored.is_object() || !stored.contains("user") || !stored["user"].is_object()) continue;
            const Json& inner = stored["user"];
            if (inner.contains("uid") && inner["uid"].is_string() && inner["uid"].get<std::string>() == *accountUid) {
                it.value() = value;
                changed = true;
                break;
            }
        }
    }
    if (changed) SealedPreferences::SetString(cachedTavrenUserMapKey, map.dump());
}

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Login
