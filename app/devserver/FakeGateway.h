#pragma once
// FakeGateway: a stand-in of the maker's API gateway and log gateway for the
// in-process SDK, served by HTTPS dev servers (one or more listeners sharing
// one state, so a test can race hosts):
//
//   POST /ping                                   the host probe (any 2xx wins)
//   POST /usercenter/client/LoginDevice           device sign-in (a tourist account per device id)
//   POST /usercenter/client/SocialLogin           social sign-in (an account per login type and social uid)
//   POST /usercenter/client/LoginVeskarPavilion   account-name sign-in (name and password MD5)
//   POST /usercenter/client/RegisterNormal        account-name registration
//   POST /usercenter/client/ThirdLogin            channel sign-in: account token to game user
//   POST /usercenter/client/FastLogin             refresh-token sign-in (tokens rotate)
//   POST /usercenter/client/IdentityBingLimitAge  identity binding (RSA fields decrypted)
//   POST /game/IsUserAllowToPlay                  play time
//   POST /usercenter/marlosdk/...                 the account paths (FakeGatewayAccounts.cpp):
//        e-mail and phone sign-in and registration, captchas (issued per
//        address, shown in the state), bindings, passwords, unregistering
//        and revoking, the profile, the identity check, the game token
//
//   POST /order/CreateOrder, /order/validate, /sync/SyncVersionReview
//        the pay centre (FakeGatewayPay.cpp): orders with the host's "extra"
//        of each pay dimension, and their synchronisation
//
//   POST /user/PutObject, /user/GetObject, /user/DeleteObject
//        the cloud vault, one store per bearer token of the request
//   POST /translation/ProxyTrans                  the gateway's translation
//   GET  /translate_a/single                      the public web translation
//        endpoint (no gateway checks); its decoded query is recorded
//   (FakeGatewayServices.cpp)
//
// Every user-centre request's string members that decrypt with the key are
// recorded in clear beside its body ("last" -> path -> "decrypted").
//   POST /adtrace.v2/client_event_multiple        the log gateway
//
// API paths check, in this order, the bearer token ("Authorization: Bearer
// <token>", 401), the nonce ("Gw-Nonce" = "X-Request-Ts" followed by
// "sdk-device-id", 400) and the service path ("Api-Gateway-Path", 404), then
// answer the envelope {"code", "info", "data"} with a "Trace-Id" header. The
// log gateway checks "Gw-Key" (403), answers "Gw-Code: 1" and
// {"status": 1, "info": "ok"}, and counts the records per tag, event id and
// big-data tag. Scripts (FakeGatewayScript.h) override answers per path.
//
// The control routes go on a plain dev server beside it:
//   GET  /_fake/state    counts, the last request per path, decrypted identities
//   POST /_fake/script   a script or an array of scripts
//   POST /_fake/reset    scripts, counts and records cleared; {"users": true} also forgets users
//
// Handlers run on the servers' connection threads; one lock guards the state.
// Request records hold what the client sent (tokens included): they never
// reach the servers' logs, which name method, path and status only.

#include "app/devserver/DevServer.h"
#include "app/devserver/FakeGatewayScript.h"
#include "app/devserver/UserCentreKey.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace App::DevServer {

struct FakeGatewaySettings {
    std::string bearerToken;   // "": any Authorization header (or none) passes
    std::string logGatewayKey; // "": any Gw-Key passes
    std::string privateKeyPem; // the user centre's RSA key; "": a new one
    std::vector<FakeGatewayScript> scripts;
};

class FakeGateway {
public:
    static constexpr const char* kPingPath = "/ping";
    static constexpr const char* kLogPath = "/adtrace.v2/client_event_multiple";
    static constexpr const char* kDeviceLoginPath = "/usercenter/client/LoginDevice";
    static constexpr const char* kSocialLoginPath = "/usercenter/client/SocialLogin";
    static constexpr const char* kAccountLoginPath = "/usercenter/client/LoginVeskarPavilion";
    static constexpr const char* kRegisterPath = "/usercenter/client/RegisterNormal";
    static constexpr const char* kChannelLoginPath = "/usercenter/client/ThirdLogin";
    static constexpr const char* kFastLoginPath = "/usercenter/client/FastLogin";
    static constexpr const char* kIdentityPath = "/usercenter/client/IdentityBingLimitAge";
    static constexpr const char* kPlayTimePath = "/game/IsUserAllowToPlay";
    // The account paths, each with the user centre's service path.
    static const std::vector<std::string>& AccountPaths();
    static const std::vector<std::string>& PayPaths();
    static const std::vector<std::string>& ServicePathsOfServices();
    static constexpr const char* kCloudVaultService = "cloud_vault";
    static constexpr const char* kTranslationService = "translation";
    static constexpr const char* kWebTranslatePath = "/translate_a/single";
    static constexpr const char* kPayCentreService = "third_part_service";
    static constexpr const char* kStatePath = "/_fake/state";
    static constexpr const char* kScriptPath = "/_fake/script";
    static constexpr const char* kResetPath = "/_fake/reset";
    static constexpr const char* kUserCentreService = "user_center_v4";
    static constexpr const char* kAntiAddictionService = "anti_addiction";
    // Envelope codes of refusals by the user centre.
    static constexpr int kCodeBadToken = 1001;
    static constexpr int kCodeBadField = 1002;
    static constexpr int kCodeAccountExists = 1003;
    static constexpr int kCodeBadPassword = 1004;
    static constexpr int kCodeBadRequest = 1005;
    static constexpr int kCodeBadCaptcha = 1006;
    static constexpr int kCodeNotFound = 1007;
    static constexpr int kCodePendingDeletion = 389;

    explicit FakeGateway(FakeGatewaySettings settings);

    // The gateway routes on an HTTPS server (before it starts); `listener`
    // numbers it for scripts.
    void Install(DevServer& server, int listener);
    // The control routes on a (plain) server.
    void InstallControl(DevServer& server);

    std::string PublicKeyBase64() const { return m_Key.PublicKeyBase64(); }

    void AddScript(FakeGatewayScript script);
    // Scripts, counts and records; with `users` the users too.
    void Reset(bool users);
    // What GET /_fake/state answers.
    nlohmann::ordered_json State() const;
    // Every log record received with its upload's tag, in arrival order.
    std::vector<std::pair<std::string, nlohmann::ordered_json>> LogRecords() const;
    int64_t Pings() const;

private:
    struct Account {
        std::string uid;
        std::string tavrenToken;
        std::string refreshToken;
        std::string attach;
        std::string email;
        std::string phone;
        std::string passwordMd5;
        bool pendingDeletion = false;
        std::vector<std::string> socialTypes;
    };
    struct GameUser {
        std::string uid;
        std::string userToken;
        std::string refreshToken;
        int logins = 0;
    };
    struct Answer {
        int status = 200;
        nlohmann::ordered_json body;
        std::string traceId;
    };

    void HandleApi(int listener, const std::string& path, const HttpRequest& request, HttpResponse& response);
    void HandleLog(int listener, const HttpRequest& request, HttpResponse& response);
    // The script for this request, its use counted; null when none.
    std::optional<FakeGatewayScript> TakeScript(const std::string& path, int listener);
    // The user centre's own answer (lock held).
    Answer UserCentre(const std::string& path, const nlohmann::ordered_json& body);
    // The account paths (lock held); nullopt for another path.
    std::optional<Answer> AccountCentre(const std::string& path, const nlohmann::ordered_json& body);
    std::optional<Answer> PayCentre(const std::string& path, const nlohmann::ordered_json& body);
    // The vault and the translation (lock held); `token` keys the vault.
    std::optional<Answer> OtherServices(const std::string& path, const nlohmann::ordered_json& body, const std::string& token);
    void HandleWebTranslate(int listener, const HttpRequest& request, HttpResponse& response);
    Account* AccountByToken(const std::string& token);
    Account* AccountBy(std::string Account::*field, const std::string& value);
    // A captcha for `target` (an address in clear); the last one issued is the valid one.
    std::string IssueCaptcha(const std::string& target);
    bool CaptchaMatches(const std::string& target, const std::string& captcha) const;
    std::optional<std::string> Clear(const nlohmann::ordered_json& body, const char* member) const;
    Answer SignInAnswer(Account& account);
    Account& NewAccount(const std::string& attach);
    Answer Tokens(const Account& account);
    static Answer Envelope(int code, std::string info, nlohmann::ordered_json data = nlohmann::ordered_json::object());
    std::string NewToken();

    FakeGatewaySettings m_Settings;
    UserCentreKey m_Key;

    mutable std::mutex m_Lock;
    std::vector<FakeGatewayScript> m_Scripts;
    std::map<std::string, int64_t> m_Requests;
    std::map<std::string, nlohmann::ordered_json> m_Last;
    int64_t m_Pings = 0;
    int64_t m_Uploads = 0;
    int64_t m_Accepted = 0;
    int64_t m_Refused = 0;
    std::map<std::string, int64_t> m_RecordsByTag;
    std::map<std::string, int64_t> m_Events;
    std::map<std::string, int64_t> m_BigData;
    std::vector<std::pair<std::string, nlohmann::ordered_json>> m_LogRecords;
    std::vector<nlohmann::ordered_json> m_Identities;

    std::map<std::string, Account> m_Accounts; // by uid
    std::map<std::string, std::string> m_DeviceAccounts;    // device id to uid
    std::map<std::string, std::string> m_SocialAccounts;    // login type + social uid to uid
    std::map<std::string, std::pair<std::string, std::string>> m_NamedAccounts; // name to (password MD5, uid)
    std::map<std::string, GameUser> m_GameUsers;            // account uid + channel type to game user
    std::map<std::string, std::string> m_Captchas;           // address in clear to captcha
    std::map<std::string, nlohmann::ordered_json> m_Orders;  // order id to its create-order body
    std::map<std::string, std::map<std::string, std::string>> m_Vaults; // bearer token to key to text
    int64_t m_NextId = 1;
};

} // namespace App::DevServer
