/*
 * Plays an API and log gateway from memory: it registers handlers on DevServer instances and
 * answers from accounts, counters and queued scripts. An API request goes through HandleApi, which
 * records it, checks its headers, lets a matching script step in, and then asks OtherServices and
 * finally UserCentre for the answer. Log uploads go through HandleLog instead. The listeners share
 * one state behind m_Lock. TakeScript, NewAccount and UserCentre do not lock; their callers hold
 * the mutex, and locking it again on the same thread would be undefined behaviour.
 */
#include "app/devserver/FakeGateway.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/Hash.h"

#include <openssl/rand.h>

#include <algorithm>
#include <set>

namespace App::DevServer {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kTraceIdHeader = "Trace-Id";
constexpr const char* kClientIpHeader = "Client-Ip";
// Every connection is a loopback one: the address a gateway would see.
constexpr const char* kClientAddress = "127.0.0.1";
constexpr size_t kTokenBytes = 16;
constexpr int kDefaultAge = 30;
constexpr int kAdultIdentity = 1;

// The service path each API path must come with.
const std::map<std::string, std::string>& ServicePaths() {
    // Built once, on the first call; the language makes that initialisation thread-safe. Install
    // takes its API routes from this map and HandleApi looks the same paths up with at(), so a
    // routed path is found there.
    static const std::map<std::string, std::string> s_Paths = [] {
        std::map<std::string, std::string> paths = {
        {FakeGateway::kDeviceLoginPath, FakeGateway::kUserCentreService},
        {FakeGateway::kSocialLoginPath, FakeGateway::kUserCentreService},
        {FakeGateway::kAccountLoginPath, FakeGateway::kUserCentreService},
        {FakeGateway::kRegisterPath, FakeGateway::kUserCentreService},
        {FakeGateway::kChannelLoginPath, FakeGateway::kUserCentreService},
        {FakeGateway::kFastLoginPath, FakeGateway::kUserCentreService},
        {FakeGateway::kIdentityPath, FakeGateway::kUserCentreService},
        {FakeGateway::kPlayTimePath, FakeGateway::kAntiAddictionService},
        };
        // emplace leaves an existing key alone, so a path listed above keeps its service even if
        // one of these lists repeats it.
        for (const std::string& path : FakeGateway::AccountPaths()) paths.emplace(path, FakeGateway::kUserCentreService);
        for (const std::string& path : FakeGateway::PayPaths()) paths.emplace(path, FakeGateway::kPayCentreService);
        for (const std::string& entry : FakeGateway::ServicePathsOfServices()) {
            // An entry holds the service, a space, then the API path: "svc /a/b" becomes the key
            // "/a/b" with the value "svc".
            const size_t space = entry.find(' ');
            paths.emplace(entry.substr(space + 1), entry.substr(0, space));
        }
        return paths;
    }();
    return s_Paths;
}

// Reads a missing member and one that is not a string alike as "", so callers need a single empty
// test. With {"device_id": 5} the device counts as missing.
std::string Text(const Json& body, const char* member) {
    auto found = body.find(member);
    return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

Json HeadersOf(const HttpRequest& request) {
    Json headers = Json::object();
    for (const auto& [name, value] : request.headers) headers[name] = value;
    return headers;
}

// The two headers are appended rather than looked up and replaced. An empty traceId leaves the
// trace header out.
void Respond(HttpResponse& response, int status, const Json& body, const std::string& traceId) {
    response.SetJson(body.dump(), status);
    response.headers.emplace_back(kClientIpHeader, kClientAddress);
    if (!traceId.empty()) response.headers.emplace_back(kTraceIdHeader, traceId);
}

} // namespace

// The key is made from m_Settings, not from the parameter, which has been moved from by then.
// Without a PEM a new key pair is generated, so the public key differs from one instance to the
// next.
FakeGateway::FakeGateway(FakeGatewaySettings settings)
    : m_Settings(std::move(settings)),
      m_Key(m_Settings.privateKeyPem.empty() ? UserCentreKey::Generate() : UserCentreKey::FromPem(m_Settings.privateKeyPem)) {
    // A working copy: TakeScript counts down and erases entries in it. Reset empties it and does
    // not load the configured scripts again.
    m_Scripts = m_Settings.scripts;
}

// The handlers capture this, so the gateway must outlive the server. The listener index is
// captured as well and reaches TakeScript, which is how scripts tell apart servers that share this
// state.
void FakeGateway::Install(DevServer& server, int listener) {
    server.Route("POST", kPingPath, [this, listener](const HttpRequest&, HttpResponse& response) {
        std::optional<FakeGatewayScript> script;
        {
            // The lock covers only the counters and the script lookup. TakeScript returns a copy,
            // so the answer can be built after the lock is released.
            std::lock_guard<std::mutex> guard(m_Lock);
            ++m_Pings;
            ++m_Requests[kPingPath];
            script = TakeScript(kPingPath, listener);
        }
        response.SetJson("{\"code\":0,\"info\":\"pong\"}");
        response.headers.emplace_back(kClientIpHeader, kClientAddress);
        if (!script) return;
        for (const auto& field : script->headers) response.headers.push_back(field);
        response.delayMillis = script->delayMillis;
        response.drop = script->drop;
        // Comes last because it replaces the pong body. The number serves both as HTTP status and
        // as envelope code: a script with status 503 answers 503 with "code":503. Without a status
        // the pong stays, with the script's delay, drop and headers applied.
        if (script->status) response.SetJson(Envelope(*script->status, script->info.value_or("scripted")).body.dump(), *script->status);
    });
    for (const auto& [path, service] : ServicePaths()) {
        server.Route("POST", path, [this, listener, path = path](const HttpRequest& request, HttpResponse& response) {
            HandleApi(listener, path, request, response);
        });
    }
    server.Route("GET", kWebTranslatePath, [this, listener](const HttpRequest& request, HttpResponse& response) {
        HandleWebTranslate(listener, request, response);
    });
    server.Route("POST", kLogPath, [this, listener](const HttpRequest& request, HttpResponse& response) {
        HandleLog(listener, request, response);
    });
}

// These handlers take no lock themselves, since State, AddScript and Reset each do.
void FakeGateway::InstallControl(DevServer& server) {
    server.Route("GET", kStatePath, [this](const HttpRequest&, HttpResponse& response) { response.SetJson(State().dump()); });
    server.Route("POST", kScriptPath, [this](const HttpRequest& request, HttpResponse& response) {
        try {
            const Json body = Json::parse(request.body);
            // Takes one script or an array of them. Array entries are queued one by one, so if a
            // later entry throws, those before it stay queued although the answer is 400.
            if (body.is_array()) {
                for (const Json& entry : body) AddScript(FakeGatewayScript::FromJson(entry));
            } else {
                AddScript(FakeGatewayScript::FromJson(body));
            }
            response.SetJson("{}");
        } catch (const std::exception& e) {
            response.SetText(std::string(e.what()) + "\n", 400);
        }
    });
    server.Route("POST", kResetPath, [this](const HttpRequest& request, HttpResponse& response) {
        // With exceptions turned off, malformed text gives a discarded value, which is not an
        // object. It therefore acts like an empty body: a reset that keeps the users.
        const Json body = Json::parse(request.body.empty() ? std::string("{}") : request.body, nullptr, false);
        Reset(body.is_object() && body.value("users", false));
        response.SetJson("{}");
    });
}

void FakeGateway::AddScript(FakeGatewayScript script) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Scripts.push_back(std::move(script));
}

// Scripts, counters, identities and log records always go; accounts, captchas, orders and vaults
// go only when users is set. m_NextId is left alone, so numbering carries on: if the last account
// was u7, the next one after a reset is not u1.
void FakeGateway::Reset(bool users) {
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Scripts.clear();
    m_Requests.clear();
    m_Last.clear();
    m_Pings = m_Uploads = m_Accepted = m_Refused = 0;
    m_RecordsByTag.clear();
    m_Events.clear();
    m_BigData.clear();
    m_LogRecords.clear();
    m_Identities.clear();
    if (users) {
        m_Accounts.clear();
        m_DeviceAccounts.clear();
        m_SocialAccounts.clear();
        m_NamedAccounts.clear();
        m_GameUsers.clear();
        m_Captchas.clear();
        m_Orders.clear();
        m_Vaults.clear();
    }
}

int64_t FakeGateway::Pings() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Pings;
}

// Returns a copy, which the caller can read without the lock while uploads go on.
std::vector<std::pair<std::string, Json>> FakeGateway::LogRecords() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_LogRecords;
}

// Everything is gathered under one lock, so the figures belong to the same moment. Accounts and
// orders appear as counts only, captchas in full.
Json FakeGateway::State() const {
    std::lock_guard<std::mutex> guard(m_Lock);
    Json state;
    state["pings"] = m_Pings;
    state["requests"] = m_Requests;
    state["log"] = {{"uploads", m_Uploads},   {"accepted", m_Accepted}, {"refused", m_Refused},
                    {"records", m_RecordsByTag}, {"events", m_Events},     {"big_data", m_BigData}};
    // The SDK's own big-data events in arrival order, their payload read.
    Json sdkEvents = Json::array();
    for (const auto& [tag, record] : m_LogRecords) {
        // The null default makes a record without msg_tag compare unequal, so it is skipped like
        // one with a different tag.
        if (tag != "big_data" || !record.is_object() || record.value("msg_tag", Json()) != "client_sdk_event") continue;
        const Json data = record.value("data", Json::object());
        if (!data.is_object()) continue;
        // The payload is JSON text inside a JSON string, so it is parsed a second time:
        // "{\"a\":1}" shows up in the state as an object with a = 1.
        const Json payload = Json::parse(data.value("event_payload", std::string("{}")), nullptr, false);
        sdkEvents.push_back({{"event_name", data.value("event_name", Json())}, {"event_payload", payload}});
    }
    state["log"]["sdk_events"] = sdkEvents;
    state["identities"] = m_Identities;
    state["last"] = m_Last;
    state["accounts"] = m_Accounts.size();
    state["captchas"] = m_Captchas;
    state["orders"] = m_Orders.size();
    return state;
}

// The first match in queue order wins, and a script without a listener matches them all. The
// caller must hold m_Lock, because a match can change the queue.
std::optional<FakeGatewayScript> FakeGateway::TakeScript(const std::string& path, int listener) {
    for (auto it = m_Scripts.begin(); it != m_Scripts.end(); ++it) {
        if (it->path != path || (it->listener && *it->listener != listener)) continue;
        FakeGatewayScript script = *it;
        // With times = 2 the first call leaves 1, and the second reaches 0 and erases the entry. A
        // script whose times is 0 or less is not counted down and stays. The copy above is taken
        // first because erasing invalidates the iterator.
        if (it->times > 0 && --it->times == 0) m_Scripts.erase(it);
        return script;
    }
    return std::nullopt;
}

// 16 random bytes written as 32 lowercase hex digits.
std::string FakeGateway::NewToken() {
    uint8_t bytes[kTokenBytes];
    RAND_bytes(bytes, sizeof(bytes));
    return System::Security::Hash::ToHexLower(std::span<const uint8_t>(bytes, sizeof(bytes)));
}

// The code goes into the body only and answer.status keeps its default, so a business error such
// as a wrong password is not an HTTP error. HandleApi passes its own status to Respond where it
// wants one.
FakeGateway::Answer FakeGateway::Envelope(int code, std::string info, Json data) {
    Answer answer;
    answer.body = {{"code", code}, {"info", std::move(info)}, {"data", std::move(data)}};
    return answer;
}

// Returns a reference to the stored account, not to the local. Account and game user ids draw on
// the same counter, so u5 may be followed by g6.
FakeGateway::Account& FakeGateway::NewAccount(const std::string& attach) {
    Account account;
    account.uid = "u" + std::to_string(m_NextId++);
    account.tavrenToken = NewToken();
    account.refreshToken = NewToken();
    account.attach = attach;
    return m_Accounts[account.uid] = account;
}

FakeGateway::Answer FakeGateway::Tokens(const Account& account) {
    return Envelope(0, "success",
                    {{"uid", account.uid},
                     {"tavren_token", account.tavrenToken},
                     {"refresh_token", account.refreshToken},
                     {"attach", account.attach}});
}

// AccountCentre and PayCentre are asked first; an empty optional means the path is not theirs. The
// remaining sign-in, identity and play time paths are handled below. Called with m_Lock held.
FakeGateway::Answer FakeGateway::UserCentre(const std::string& path, const Json& body) {
    if (std::optional<Answer> account = AccountCentre(path, body)) return *account;
    if (std::optional<Answer> pay = PayCentre(path, body)) return *pay;
    if (path == kDeviceLoginPath) {
        const std::string device = Text(body, "device_id");
        if (device.empty()) return Envelope(kCodeBadRequest, "device_id is missing");
        // A known device gets its account back with the tokens unchanged; only an unknown one
        // creates an account.
        auto known = m_DeviceAccounts.find(device);
        if (known != m_DeviceAccounts.end()) return Tokens(m_Accounts[known->second]);
        Account& account = NewAccount("");
        m_DeviceAccounts[device] = account.uid;
        return Tokens(account);
    }
    if (path == kSocialLoginPath) {
        const std::string type = Text(body, "login_type_id");
        const std::string social = Text(body, "social_uid");
        if (type.empty() || social.empty() || Text(body, "social_token").empty())
            return Envelope(kCodeBadRequest, "social sign-in needs login_type_id, social_uid and social_token");
        // The type is part of the key, so social uid 42 under types 3 and 5 gives two accounts,
        // "3/42" and "5/42". attach is stored on creation only; later sign-ins get the first value
        // back.
        const std::string key = type + "/" + social;
        auto known = m_SocialAccounts.find(key);
        if (known != m_SocialAccounts.end()) return Tokens(m_Accounts[known->second]);
        Account& account = NewAccount(Text(body, "attach"));
        m_SocialAccounts[key] = account.uid;
        return Tokens(account);
    }
    if (path == kRegisterPath || path == kAccountLoginPath) {
        const std::string name = Text(body, "account");
        const std::string password = Text(body, "password");
        // The password arrives as an MD5 in hex, 32 characters for 16 bytes. Only the length is
        // checked here, and the text is later compared as it stands, so upper and lower case
        // digits differ.
        if (name.empty() || password.size() != System::Security::Hash::Md5Size * 2)
            return Envelope(kCodeBadRequest, "account and the password's MD5 are needed");
        auto known = m_NamedAccounts.find(name);
        if (path == kRegisterPath) {
            if (known != m_NamedAccounts.end()) return Envelope(kCodeAccountExists, "the account exists");
            Account& account = NewAccount("");
            m_NamedAccounts[name] = {password, account.uid};
            return Tokens(account);
        }
        // An unknown name and a wrong password give the same answer.
        if (known == m_NamedAccounts.end() || known->second.first != password)
            return Envelope(kCodeBadPassword, "wrong account or password");
        return Tokens(m_Accounts[known->second.second]);
    }
    if (path == kChannelLoginPath) {
        // third_uid and third_token are the uid and tavren_token that Tokens handed out, so an
        // account sign-in has to come first. A token replaced by the fast sign-in below is refused
        // here.
        auto account = m_Accounts.find(Text(body, "third_uid"));
        if (account == m_Accounts.end() || account->second.tavrenToken != Text(body, "third_token"))
            return Envelope(kCodeBadToken, "the account token is not valid");
        // One game user exists per account and login type. operator[] creates it on first use, and
        // the empty uid marks it as new. Both tokens change at each sign-in, while the uid stays.
        // The two tags are true only while logins is 1, so the second sign-in reports false.
        GameUser& game = m_GameUsers[account->first + "/" + Text(body, "login_type_id")];
        if (game.uid.empty()) game.uid = "g" + std::to_string(m_NextId++);
        game.userToken = NewToken();
        game.refreshToken = NewToken();
        ++game.logins;
        return Envelope(0, "success",
                        {{"uid", game.uid},
                         {"user_token", game.userToken},
                         {"refresh_token", game.refreshToken},
                         {"new_user_tag", game.logins == 1},
                         {"first_login_tag", game.logins == 1}});
    }
    if (path == kFastLoginPath) {
        const std::string refresh = Text(body, "refresh_token");
        for (auto& [uid, account] : m_Accounts) {
            // An empty refresh token matches no account. On a match both tokens are replaced, so
            // the refresh token just used will not work again.
            if (refresh.empty() || account.refreshToken != refresh) continue;
            account.tavrenToken = NewToken();
            account.refreshToken = NewToken();
            return Tokens(account);
        }
        return Envelope(kCodeBadToken, "the refresh token is not valid");
    }
    if (path == kIdentityPath) {
        const std::string token = Text(body, "tavren_token");
        const bool known = !token.empty() && std::any_of(m_Accounts.begin(), m_Accounts.end(), [&](const auto& entry) {
            return entry.second.tavrenToken == token;
        });
        if (!known) return Envelope(kCodeBadToken, "the account token is not valid");
        // Both fields must decrypt with this gateway's private key before either is stored. The
        // clear text is kept so that State can show what the client sent.
        std::optional<std::string> name = m_Key.Decrypt(Text(body, "name"));
        std::optional<std::string> card = m_Key.Decrypt(Text(body, "id_card"));
        if (!name || !card) return Envelope(kCodeBadField, "a field does not decrypt");
        m_Identities.push_back({{"name", *name}, {"id_card", *card}});
        return Envelope(0, "success");
    }
    if (path == kPlayTimePath) {
        if (Text(body, "account_id").empty()) return Envelope(kCodeBadRequest, "account_id is missing");
        // A fixed answer for whichever account is named: an adult of 30 who may go on playing. No
        // play time is counted.
        return Envelope(0, "success",
                        {{"can_still_play", true},
                         {"online_time", 0},
                         {"server_time", 0},
                         {"identity_type", kAdultIdentity},
                         {"away_time", 0},
                         {"age", kDefaultAge}});
    }
    return Envelope(kCodeBadRequest, "no such path");
}

// Holds m_Lock from the first counter to the finished answer, so requests on different listeners
// are handled one after the other. The parse comes before the lock because it touches no shared
// state.
void FakeGateway::HandleApi(int listener, const std::string& path, const HttpRequest& request, HttpResponse& response) {
    const Json body = Json::parse(request.body.empty() ? std::string("{}") : request.body, nullptr, false);
    std::lock_guard<std::mutex> guard(m_Lock);
    ++m_Requests[path];
    // Recorded ahead of the checks, so State also shows requests that are refused. Each path keeps
    // its latest request only, and a body that is not JSON is stored as plain text.
    m_Last[path] = {{"headers", HeadersOf(request)}, {"body", body.is_discarded() ? Json(request.body) : body}};
    if (body.is_object() && ServicePaths().at(path) == kUserCentreService) {
        Json decrypted = Json::object();
        // Tries each non-empty string member, since the names of the encrypted ones are not listed
        // here. Those that do not decrypt are simply left out.
        for (const auto& [name, value] : body.items()) {
            if (!value.is_string() || value.get<std::string>().empty()) continue;
            if (auto clear = m_Key.Decrypt(value.get<std::string>())) decrypted[name] = *clear;
        }
        m_Last[path]["decrypted"] = decrypted;
    }
    const std::string traceId = NewToken();

    const std::string authorization = request.Header("Authorization").value_or("");
    // An empty bearerToken in the settings turns this check off.
    if (!m_Settings.bearerToken.empty() && authorization != "Bearer " + m_Settings.bearerToken) {
        Respond(response, 401, Envelope(401, "bad bearer token").body, traceId);
        return;
    }
    const std::string stamp = request.Header("X-Request-Ts").value_or("");
    const std::string device = request.Header("sdk-device-id").value_or("");
    // The nonce is the time stamp followed directly by the device id: "1700" and "dev1" need
    // "1700dev1". The empty tests matter because three missing headers would otherwise compare
    // equal.
    if (stamp.empty() || device.empty() || request.Header("Gw-Nonce").value_or("") != stamp + device) {
        Respond(response, 400, Envelope(400, "bad nonce").body, traceId);
        return;
    }
    if (request.Header("Api-Gateway-Path").value_or("") != ServicePaths().at(path)) {
        Respond(response, 404, Envelope(404, "no such service").body, traceId);
        return;
    }
    // Taken after the header checks, so a request they refuse does not use up one of a script's
    // times.
    std::optional<FakeGatewayScript> script = TakeScript(path, listener);
    if (script) {
        for (const auto& field : script->headers) response.headers.push_back(field);
        response.delayMillis = script->delayMillis;
        response.drop = script->drop;
        const std::string trace = script->traceId.value_or(traceId);
        // A status without a code gives an envelope whose code repeats the status. Otherwise, if
        // Answers() holds, the scripted code and data go out with HTTP 200 unless a status is set.
        // A script that does neither, such as a pure delay, falls through to the normal answer.
        if (script->status && !script->code) {
            Respond(response, *script->status, Envelope(*script->status, script->info.value_or("scripted")).body, trace);
            return;
        }
        if (script->Answers() && !script->drop) {
            Respond(response, script->status.value_or(200),
                    Envelope(script->code.value_or(0), script->info.value_or("scripted"),
                             script->data.value_or(Json::object()))
                        .body,
                    trace);
            return;
        }
        // Returning here means a dropped request changes no accounts.
        if (script->drop) return;
    }
    // Comes after the scripts, so a scripted answer does not depend on the body. The refusal
    // itself is HTTP 200 with an error code in the envelope.
    if (body.is_discarded() || !body.is_object()) {
        Respond(response, 200, Envelope(kCodeBadRequest, "the body is not a JSON object").body, traceId);
        return;
    }
    // An empty optional from OtherServices passes the request on to UserCentre.
    const std::optional<Answer> other = OtherServices(path, body, authorization);
    const Answer answer = other ? *other : UserCentre(path, body);
    Respond(response, answer.status, answer.body, traceId);
}

// Each return path adds the upload to either m_Refused or m_Accepted, so the two add up to
// m_Uploads. A new early return must keep that up.
void FakeGateway::HandleLog(int listener, const HttpRequest& request, HttpResponse& response) {
    std::lock_guard<std::mutex> guard(m_Lock);
    ++m_Requests[kLogPath];
    const int64_t upload = ++m_Uploads;
    if (!m_Settings.logGatewayKey.empty() && request.Header("Gw-Key").value_or("") != m_Settings.logGatewayKey) {
        ++m_Refused;
        response.SetText("bad gateway key\n", 403);
        return;
    }
    std::optional<FakeGatewayScript> script = TakeScript(kLogPath, listener);
    int failEvery = 0;
    // Looks through the queued scripts as well, because TakeScript yields only the first match and
    // may just have erased it. Among queued ones the last with a failEvery counts; the script just
    // taken overrides it.
    for (const FakeGatewayScript& kept : m_Scripts) {
        if (kept.path == kLogPath && kept.failEvery > 0) failEvery = kept.failEvery;
    }
    if (script) {
        response.delayMillis = script->delayMillis;
        if (script->failEvery > 0) failEvery = script->failEvery;
        if (script->drop) {
            response.drop = true;
            ++m_Refused;
            return;
        }
        if (script->status && *script->status != 200) {
            ++m_Refused;
            response.SetText("scripted failure\n", *script->status);
            return;
        }
    }
    // Upload numbers start at 1, so failEvery = 3 refuses the 3rd, 6th and 9th upload since the
    // last reset. Uploads refused for other reasons count too.
    if (failEvery > 0 && upload % failEvery == 0) {
        ++m_Refused;
        response.SetText("scripted failure\n", 500);
        return;
    }
    const Json body = Json::parse(request.body, nullptr, false);
    // contains has to come before the lookup: body is const, and operator[] on a const Json
    // requires the key to exist.
    if (body.is_discarded() || !body.is_object() || !body.contains("data_array") || !body["data_array"].is_array()) {
        ++m_Refused;
        response.SetText("not a log upload\n", 400);
        return;
    }
    const std::string gwCode = script && script->gwCode ? *script->gwCode : std::string("1");
    const int status = script && script->logStatus ? *script->logStatus : 1;
    response.headers.emplace_back("Gw-Code", gwCode);
    response.SetJson(Json{{"status", status}, {"info", status == 1 ? "ok" : "scripted"}}.dump());
    // Acceptance takes both signals, "1" in the Gw-Code header and 1 as status in the body. If a
    // script changes either, the upload counts as refused and its records are not stored, though
    // no HTTP error is set here.
    if (gwCode != "1" || status != 1) {
        ++m_Refused;
        return;
    }
    ++m_Accepted;
    const std::string tag = body.value("msg_tag", std::string());
    // tag belongs to the whole upload, whereas the msg_tag read inside the loop belongs to a
    // single record and is counted only for big_data uploads. A record that is not an object still
    // counts under the upload's tag and is kept.
    for (const Json& record : body["data_array"]) {
        ++m_RecordsByTag[tag];
        if (record.is_object() && record.contains("event_id") && record["event_id"].is_string())
            ++m_Events[record["event_id"].get<std::string>()];
        if (tag == "big_data" && record.is_object() && record.contains("msg_tag") && record["msg_tag"].is_string())
            ++m_BigData[record["msg_tag"].get<std::string>()];
        m_LogRecords.emplace_back(tag, record);
    }
}

} // namespace App::DevServer
