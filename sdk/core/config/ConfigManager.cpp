/*
 * Loads the configuration asset and narrows it to the one element that ConfigResolver parses. The
 * work happens in the constructor, on the first Instance call: the text is loaded, parsed directly
 * or after RegexUnescape, and followed down to the chosen element, which is copied into cfg. A
 * failure on the way leaves cfg null and a message in m_Problem, which ConfigResolver::Parse turns
 * into an exception. GetConfig asks ConfigResolver in turn, so it finds nothing until that parse
 * has succeeded.
 */
#include "sdk/core/config/ConfigManager.h"

#include "kiln/engine/Resources.h"
#include "sdk/core/config/ConfigResolver.h"
#include "sdk/core/config/RegexUnescape.h"

#include <memory>

namespace Quillon::Config {

namespace {

std::unique_ptr<ConfigManager> s_Instance;

// Parses without exceptions escaping; `errorAt` gets the byte of a syntax error.
std::optional<nlohmann::ordered_json> ParseJson(std::string_view text, size_t& errorAt) {
    try {
        return nlohmann::ordered_json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // e.what() quotes the text around the error; only the position is kept.
        errorAt = e.byte;
    } catch (const nlohmann::json::exception&) {
        // Only parse_error carries a position; a number too large to represent, for one, ends up
        // here.
        errorAt = 0;
    }
    return std::nullopt;
}

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

} // namespace

ConfigManager& ConfigManager::Instance() {
    if (!s_Instance) s_Instance.reset(new ConfigManager());
    return *s_Instance;
}

// References obtained from Instance earlier dangle after this. ConfigResolver keeps its own parsed
// copy and must be reset separately.
void ConfigManager::ResetForTests() { s_Instance.reset(); }

ConfigManager::ConfigManager() {
    regionId = "0";
    webId = "0";
    auto text = KilnEngine::Resources::LoadText(ConfigAssetName);
    // Moving the string out leaves the optional engaged, so the next test still tells whether the
    // asset was found.
    if (text) configStr = std::move(*text);
    if (!text) {
        m_Problem = "ConfigManager: the asset \"config\" is missing";
        return;
    }
    Select();
}

void ConfigManager::Select() {
    if (configStr.find_first_not_of(" \t\r\n") == std::string::npos) {
        m_Problem = "ConfigManager: the asset \"config\" is empty";
        return;
    }
    // The text as it is first: unescaping valid JSON would break its own
    // escapes (\" and \\ inside strings). Only a text that gives no object is
    // read as escaped JSON.
    size_t errorAt = 0;
    std::optional<nlohmann::ordered_json> root = ParseJson(configStr, errorAt);
    // An asset written as {\"cfg\":{}} fails the first parse and becomes {"cfg":{}} once
    // unescaped.
    if (!root || !root->is_object()) {
        size_t escapeAt = 0;
        std::optional<std::string> unescaped = RegexUnescape(configStr, &escapeAt);
        if (!unescaped) {
            m_Problem = "ConfigManager: the asset \"config\" is not a JSON object (bad escape at byte " +
                        std::to_string(escapeAt) + ")";
            return;
        }
        size_t unescapedErrorAt = 0;
        std::optional<nlohmann::ordered_json> again = ParseJson(*unescaped, unescapedErrorAt);
        if (!again || !again->is_object()) {
            // The byte refers to the original text, not the unescaped one, and is left out when
            // the first parse succeeded without giving an object.
            m_Problem = "ConfigManager: the asset \"config\" is not a JSON object" +
                        (root ? std::string() : " (error at byte " + std::to_string(errorAt) + ")");
            return;
        }
        root = std::move(again);
    }

    const nlohmann::ordered_json* element = &*root;
    std::string path = "the asset \"config\"";
    // path names the element being searched: with both ids "0", a missing last level is reported
    // as "cfg"."0" has no object "0".
    for (const std::string& member : {std::string("cfg"), regionId, webId}) {
        auto found = element->find(member);
        if (found == element->end() || !found->is_object()) {
            m_Problem = "ConfigManager: " + path + " has no object " + Quoted(member);
            return;
        }
        element = &*found;
        path = path == "the asset \"config\"" ? Quoted(member) : path + "." + Quoted(member);
    }
    cfg = *element;
}

std::optional<nlohmann::ordered_json> ConfigManager::GetConfig(BrennSDK::Services::Types::ServiceType mType,
                                                               BrennSDK::Services::Types::ImplType iType) const {
    return ConfigResolver::Instance().GetConfig(mType, iType);
}

} // namespace Quillon::Config
