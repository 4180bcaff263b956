// Who is signed in, and what a restart finds in the sealed store: the map
// from game uids to account users, damaged stored values, and the users
// the store never keeps.

#include "sdk/inprocess/login/LoginStatusManager.h"

#include "kiln/engine/Application.h"
#include "kiln/engine/PlayerPrefs.h"
#include "sdk/inprocess/tools/SealedPreferences.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace {

using Quillon::BrennSDK::Native::Server::Svimpl::Login::LoginStatusManager;
using Quillon::BrennSDK::Native::Server::Svimpl::Tools::SealedPreferences;
using Quillon::BrennSDK::Native::Server::Svinner::UCenterUserInfo;
using Quillon::BrennSDK::Native::Server::Svinner::UCenterUserPlusInfo;
using Quillon::BrennSDK::Services::Types::ImplType;
using Json = nlohmann::ordered_json;

// Drives the real LoginStatusManager over the real sealed store and preferences in a scratch
// folder, with no gateway involved. Tests feed it account and game users, call Restart to drop
// what is in memory, and fetch the instance again to see what the store gives back. The map from
// game uids to account users is also read directly as JSON, so its members and their order can be
// checked. An account user has to be set before a game user of that account, or no map entry is
// written.
class LoginStatusManagerTest : public ::testing::Test {
protected:
    // The data path is set and created before the stores are reset, so that they work in the
    // scratch folder. The resets go from the preferences up to the manager, since each layer reads
    // from the one before it.
    void SetUp() override {
        KilnEngine::ApplicationSettings settings;
        settings.persistentDataPath = m_Scratch.File("data");
        std::filesystem::create_directories(settings.persistentDataPath);
        KilnEngine::Application::Configure(settings);
        KilnEngine::PlayerPrefs::ResetForTests();
        SealedPreferences::ResetForTests();
        LoginStatusManager::ResetForTests();
    }
    // Runs in the opposite order to SetUp: the manager goes before the stores it reads, and the
    // application with its data path goes last.
    void TearDown() override {
        LoginStatusManager::ResetForTests();
        SealedPreferences::ResetForTests();
        KilnEngine::PlayerPrefs::DeleteAll();
        KilnEngine::PlayerPrefs::ResetForTests();
        KilnEngine::Application::ResetForTests();
    }
    // The refresh token follows from the token, so "tok-1" gives "r-tok-1".
    static UCenterUserInfo Account(const std::string& uid, const std::string& token) {
        UCenterUserInfo user;
        user.UID = uid;
        user.Token = token;
        user.RefreshToken = "r-" + token;
        return user;
    }
    // The second argument is the link the manager compares with the current account user's uid
    // before it writes to the map.
    static UCenterUserPlusInfo GameOf(const std::string& gameUid, const std::string& accountUid) {
        UCenterUserPlusInfo user;
        user.UID = gameUid;
        user.TavrenUserIdentity = accountUid;
        return user;
    }
    // An absent map reads as an empty object, so tests can compare without a special case. The
    // ordered JSON type keeps the stored order of members, which a plain nlohmann::json would sort
    // by key.
    static Json Map() {
        const std::string text = SealedPreferences::GetString(LoginStatusManager::cachedTavrenUserMapKey);
        return text.empty() ? Json::object() : Json::parse(text);
    }
    // A new process: the manager reads the store again.
    static void Restart() {
        // The preferences are left alone, as they stand for what outlives the process. Pointers
        // fetched earlier still refer to the old manager, so callers must call Instance again.
        SealedPreferences::ResetForTests();
        LoginStatusManager::ResetForTests();
    }

    KilnTests::ScratchFolder m_Scratch{"login-status"};
};

// The account user comes back with its token and type, while the game user has to sign in again.
// The game uid map is stored as well, so "g1" still leads to account "a1".
TEST_F(LoginStatusManagerTest, ARestartFindsTheAccountUserButNoGameUser) {
    auto status = LoginStatusManager::Instance();
    EXPECT_FALSE(status->IsTavrenUserSignIn());
    EXPECT_EQ(status->GetTavrenToken(), "");
    EXPECT_EQ(status->GetGameUid(), "");
    // Set before the account user on purpose, so that the next update has a pending deletion to
    // clear.
    status->UpdateUnregisterUser(Quillon::BrennSDK::Native::Server::Svinner::UnregisterUserInfo{std::string("t"), ImplType::QQ});
    status->UpdateTavrenUser(Account("a1", "tok-1"), ImplType::QQ);
    EXPECT_FALSE(status->IsCurrentUnregisterUser()) << "a new account user clears the pending deletion";
    status->UpdateGameUser(GameOf("g1", "a1"), ImplType::QQ);
    EXPECT_EQ(status->GetGameUid(), "g1");

    Restart();
    status = LoginStatusManager::Instance();
    EXPECT_TRUE(status->IsTavrenUserSignIn());
    EXPECT_FALSE(status->IsGameUserSignIn());
    EXPECT_EQ(status->GetGameUid(), "");
    EXPECT_EQ(status->GetTavrenToken(), "tok-1");
    EXPECT_EQ(status->GetTavrenUser()->IType, ImplType::QQ);
    EXPECT_EQ(status->GetCachedTavrenUserByUid(std::string("g1"))->User->UID, "a1");
    // An unknown game uid gives no value and does not fall back to the current account user, which
    // is signed in at this point.
    EXPECT_FALSE(status->GetCachedTavrenUserByUid(std::string("g2")).has_value());
}

// Follows the stored map through a run of updates. After three game users it holds g1 and g2 with
// tok-1 and g3 with tok-2; g9 is refused, and the renewal of a1 then changes g1 alone to tok-1b.
TEST_F(LoginStatusManagerTest, TheGameUidMap) {
    auto status = LoginStatusManager::Instance();
    status->UpdateTavrenUser(Account("a1", "tok-1"), ImplType::Device);
    EXPECT_EQ(Map(), Json::object()) << "no game uid and no match: nothing written";
    status->UpdateGameUser(GameOf("g1", "a1"), ImplType::Device);
    status->UpdateGameUser(GameOf("g2", "a1"), ImplType::Device);
    status->UpdateTavrenUser(Account("a2", "tok-2"), ImplType::QQ);
    status->UpdateGameUser(GameOf("g3", "a2"), ImplType::QQ);
    // A game user of another account than the current one: the map stays.
    status->UpdateGameUser(GameOf("g9", "a1"), ImplType::QQ);
    // The game user itself is accepted and becomes current. What is skipped is the map entry,
    // because its account "a1" is not the current "a2".
    EXPECT_EQ(status->GetGameUid(), "g9");
    EXPECT_FALSE(Map().contains("g9"));

    // A renewed a1 replaces only the first member of a1, in the map's order.
    status->UpdateTavrenUser(Account("a1", "tok-1b"), ImplType::Device);
    const Json map = Map();
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(map["g1"]["user"]["token"], "tok-1b");
    EXPECT_EQ(map["g2"]["user"]["token"], "tok-1");
    EXPECT_EQ(map["g3"]["user"]["token"], "tok-2");
    // The renewed entry keeps its place at the front, so it was replaced in position and not
    // removed and appended.
    EXPECT_EQ(map.begin().key(), "g1");
}

TEST_F(LoginStatusManagerTest, DamagedStoredValuesReadAsAbsent) {
    struct Case {
        const char* name;
        std::string user;
        std::string map;
    };
    // The damage goes one level deeper with each row: text that does not parse, JSON whose parts
    // have the wrong type, and a well-formed object that lacks the user.
    const Case cases[] = {
        {"not JSON", "{\"user\":", "[1,"},
        {"another form", R"({"user": 5, "itype": "x"})", R"([1, 2])"},
        {"no user", R"({"itype": 4})", R"({"g1": {"itype": 4}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written through the sealed store, so the sealing is sound and just the content is bad.
        // This also replaces the good values that the pass before left behind.
        SealedPreferences::SetString(LoginStatusManager::cachedTavrenUserKey, c.user);
        SealedPreferences::SetString(LoginStatusManager::cachedTavrenUserMapKey, c.map);
        Restart();
        auto status = LoginStatusManager::Instance();
        EXPECT_FALSE(status->IsTavrenUserSignIn());
        EXPECT_FALSE(status->GetCachedTavrenUser().has_value());
        EXPECT_FALSE(status->GetCachedTavrenUserByUid(std::string("g1")).has_value());
        // The next sign-in writes sound values over them.
        status->UpdateTavrenUser(Account("a1", "tok"), ImplType::Device);
        // The account user is set first, because the map entry is made from the current account
        // user.
        status->UpdateGameUser(GameOf("g1", "a1"), ImplType::Device);
        EXPECT_EQ(status->GetCachedTavrenUserByUid(std::string("g1"))->User->Token, "tok");
    }
}

TEST_F(LoginStatusManagerTest, APlainStoredUserOfAnEarlierVersionIsReadAndSealed) {
    const std::string plain = R"({"user": {"uid": "a7", "token": "plain-token", "refreshToken": "r7"}, "itype": 32})";
    // Goes past the sealed store and writes clear text under the same key, as a stored value from
    // before sealing would look.
    KilnEngine::PlayerPrefs::SetString(LoginStatusManager::cachedTavrenUserKey, plain);
    Restart();
    auto status = LoginStatusManager::Instance();
    ASSERT_TRUE(status->IsTavrenUserSignIn());
    EXPECT_EQ(status->GetTavrenToken(), "plain-token");
    EXPECT_EQ(status->GetTavrenUser()->IType, ImplType::QQ);
    // Reading the user is enough to replace the clear text: the raw preference no longer contains
    // the token, although no update was made.
    EXPECT_EQ(KilnEngine::PlayerPrefs::GetString(LoginStatusManager::cachedTavrenUserKey).find("plain-token"), std::string::npos);
}

} // namespace
