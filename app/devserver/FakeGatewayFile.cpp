/*
 * Parses the settings file once, then fills the result one member at a time; the first member that
 * fails throws, so a caller gets a complete result or none. Text members go through TextMember,
 * and PathMember builds on it to anchor relative names at the settings file's folder. TLS is
 * settled last, so a mistake in the listeners or scripts is reported before MakeLoopback is
 * called.
 */
#include "app/devserver/FakeGatewayFile.h"

#include "kiln/base/Exceptions.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace App::DevServer {

namespace {

using Json = nlohmann::ordered_json;

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw System::IOException("cannot read the gateway file " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Absent, null and "" all come back as an empty text, so callers can't tell them apart.
std::string TextMember(const Json& json, const char* member) {
    auto found = json.find(member);
    if (found == json.end() || found->is_null()) return {};
    if (!found->is_string()) throw System::FormatException(std::string("the gateway file's \"") + member + "\" must be a text");
    return found->get<std::string>();
}

std::string PathMember(const Json& json, const char* member, const std::filesystem::path& base) {
    std::string text = TextMember(json, member);
    // Joining an empty name to base would give the folder itself, and callers would take that for
    // a named file.
    if (text.empty()) return text;
    std::filesystem::path path(text);
    return (path.is_absolute() ? path : base / path).string();
}

} // namespace

FakeGatewayFile FakeGatewayFile::Read(const std::filesystem::path& file) {
    // With exceptions off, a syntax error gives a discarded value, which the next check turns into
    // the same FormatException as a non-object.
    const Json json = Json::parse(ReadText(file), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        throw System::FormatException("the gateway file " + file.string() + " is not a JSON object");
    // Made absolute first because a bare file name has an empty parent path.
    const std::filesystem::path base = std::filesystem::absolute(file).parent_path();
    FakeGatewayFile result;
    result.gateway.bearerToken = TextMember(json, "bearer_token");
    result.gateway.logGatewayKey = TextMember(json, "log_gateway_key");
    if (std::string keyFile = PathMember(json, "private_key_file", base); !keyFile.empty())
        result.gateway.privateKeyPem = ReadText(keyFile);
    if (auto listeners = json.find("listeners"); listeners != json.end()) {
        // The range is checked on the JSON number before it becomes an int. 2.0 and null are
        // refused, 8 is accepted.
        if (!listeners->is_number_integer() || *listeners < 1 || *listeners > kMaxListeners)
            throw System::FormatException("the gateway file's \"listeners\" must be 1 to " + std::to_string(kMaxListeners));
        result.listeners = listeners->get<int>();
    }
    if (auto scripts = json.find("scripts"); scripts != json.end()) {
        if (!scripts->is_array()) throw System::FormatException("the gateway file's \"scripts\" must be an array");
        for (const Json& script : *scripts) result.gateway.scripts.push_back(FakeGatewayScript::FromJson(script));
    }
    const std::string cert = PathMember(json, "cert_file", base);
    const std::string key = PathMember(json, "key_file", base);
    if (cert.empty() != key.empty())
        throw System::FormatException("the gateway file names \"cert_file\" and \"key_file\" together or neither");
    if (!cert.empty()) {
        std::string ca = PathMember(json, "ca_file", base);
        // Without ca_file the certificate serves as its own CA.
        result.tls = TlsFiles{cert, key, ca.empty() ? cert : ca};
    } else {
        std::string folder = PathMember(json, "tls_dir", base);
        result.tls = TlsIdentity::MakeLoopback(folder.empty() ? base : std::filesystem::path(folder));
    }
    return result;
}

} // namespace App::DevServer
