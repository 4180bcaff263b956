// The fake gateway's cloud vault and translation, and the public web
// translation endpoint the client asks first. The translation of a text is
// "<target>:<text>", answered in two segments so a reader must join them.

#include "app/devserver/FakeGateway.h"

#include "kiln/engine/net/WebRequest.h"

namespace App::DevServer {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kPut = "/user/PutObject";
constexpr const char* kGet = "/user/GetObject";
constexpr const char* kDelete = "/user/DeleteObject";
constexpr const char* kProxyTrans = "/translation/ProxyTrans";

// A member of another type reads as empty, just like an absent one.
std::string Text(const Json& body, const char* member) {
    auto found = body.find(member);
    return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// "%XX" and "+" decoded.
std::string Decoded(std::string_view text) { return KilnEngine::Networking::WebRequest::UnEscapeURL(text); }

// Splits on "&" and "=" before decoding, so an escaped separator stays inside its value:
// "q=a%26b&tl=en" gives q "a&b" and tl "en". Only the first "=" of a pair separates. A piece
// without "=" is dropped, and a repeated name keeps its last value.
std::map<std::string, std::string> QueryOf(const std::string& query) {
    std::map<std::string, std::string> values;
    size_t start = 0;
    // The "<=" lets an empty query or a trailing "&" run one more pass on an empty pair, which is
    // skipped; start then moves past the end and the loop stops.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string pair = query.substr(start, end - start);
        const size_t equals = pair.find('=');
        if (equals != std::string::npos) values[Decoded(pair.substr(0, equals))] = Decoded(pair.substr(equals + 1));
        start = end + 1;
    }
    return values;
}

} // namespace

const std::vector<std::string>& FakeGateway::ServicePathsOfServices() {
    static const std::vector<std::string> s_Entries = {std::string(kCloudVaultService) + " " + kPut, std::string(kCloudVaultService) + " " + kGet,
                                                       std::string(kCloudVaultService) + " " + kDelete,
                                                       std::string(kTranslationService) + " " + kProxyTrans};
    return s_Entries;
}

// Returns nullopt for a path it doesn't know. The token picks the vault, so the same key under two
// tokens names two separate objects. Vault answers are built by the lambda with a "message"
// member, while translation goes through Envelope.
std::optional<FakeGateway::Answer> FakeGateway::OtherServices(const std::string& path, const Json& body, const std::string& token) {
    const auto vaultAnswer = [](int code, const std::string& message, Json data = Json::object()) {
        Answer answer;
        answer.body = {{"code", code}, {"message", message}, {"data", std::move(data)}};
        return answer;
    };
    if (path == kPut || path == kGet || path == kDelete) {
        if (!body.contains("key") || !body["key"].is_string()) return vaultAnswer(kCodeBadRequest, "key is missing");
        // The first use of a token creates an empty vault, so a get or delete there ends in
        // kCodeNotFound.
        auto& vault = m_Vaults[token];
        const std::string key = body["key"].get<std::string>();
        if (path == kPut) {
            // Overwrites an earlier object of the same key; without "object_data" an empty text is
            // stored.
            vault[key] = Text(body, "object_data");
            return vaultAnswer(0, "success");
        }
        auto found = vault.find(key);
        if (found == vault.end()) return vaultAnswer(kCodeNotFound, "no such key");
        if (path == kDelete) {
            vault.erase(found);
            return vaultAnswer(0, "success");
        }
        return vaultAnswer(0, "success", {{"object_data", found->second}});
    }
    if (path == kProxyTrans) {
        const std::string content = Text(body, "content");
        if (content.empty()) return Envelope(kCodeBadRequest, "content is missing");
        return Envelope(0, "success", {{"aim_content", Text(body, "language") + ":" + content}});
    }
    return std::nullopt;
}

// The lock covers only the shared counters, the last request and the script queue. The script is
// taken out by value, so the answer is built from locals after the lock is released.
void FakeGateway::HandleWebTranslate(int listener, const HttpRequest& request, HttpResponse& response) {
    std::optional<FakeGatewayScript> script;
    std::map<std::string, std::string> query = QueryOf(request.query);
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        ++m_Requests[kWebTranslatePath];
        m_Last[kWebTranslatePath] = {{"query", query}};
        script = TakeScript(kWebTranslatePath, listener);
    }
    // operator[] adds a missing name as an empty text. That is harmless to m_Last, which already
    // took its copy of the query.
    const std::string text = query["q"];
    const std::string translated = query["tl"] + ":" + text;
    // Halved by bytes: "hello" into "de" gives "de:hello", 8 bytes, sent as "de:h" and "ello". The
    // source text goes with the first segment only.
    const size_t half = translated.size() / 2;
    const Json answer = Json::array({Json::array({Json::array({translated.substr(0, half), text}), Json::array({translated.substr(half), nullptr})}),
                                     nullptr, query["sl"]});
    response.SetJson(answer.dump());
    if (!script) return;
    response.delayMillis = script->delayMillis;
    response.drop = script->drop;
    // A scripted status replaces the translation set above, whereas a script with only a delay
    // keeps it.
    if (script->status) response.SetText("scripted failure\n", *script->status);
}

} // namespace App::DevServer
