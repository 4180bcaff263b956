/*
 * Checks one JSON script member by member and copies it into a FakeGatewayScript. Read handles
 * presence and type, FromJson adds the defaults and ranges, and both report through Bad, which
 * throws with the member's name. Members with other names are ignored.
 */
#include "app/devserver/FakeGatewayScript.h"

#include "kiln/base/Exceptions.h"

namespace App::DevServer {

namespace {

[[noreturn]] void Bad(const std::string& member, const char* form) {
    throw System::FormatException("gateway script: \"" + member + "\" must be " + form);
}

// Absent and null both give nullopt, so the caller picks the default. Any T other than int or bool
// is checked as a text. The type is tested before get because the library's get<int> would also
// convert true or 2.5.
template <class T>
std::optional<T> Read(const nlohmann::ordered_json& json, const char* member, const char* form) {
    auto found = json.find(member);
    if (found == json.end() || found->is_null()) return std::nullopt;
    try {
        if constexpr (std::is_same_v<T, int>) {
            if (!found->is_number_integer()) Bad(member, form);
        } else if constexpr (std::is_same_v<T, bool>) {
            if (!found->is_boolean()) Bad(member, form);
        } else {
            if (!found->is_string()) Bad(member, form);
        }
        return found->get<T>();
    } catch (const nlohmann::json::exception&) {
        Bad(member, form);
    }
}

} // namespace

FakeGatewayScript FakeGatewayScript::FromJson(const nlohmann::ordered_json& json) {
    if (!json.is_object()) throw System::FormatException("gateway script: a script must be a JSON object");
    FakeGatewayScript script;
    std::optional<std::string> path = Read<std::string>(json, "path", "a text starting with \"/\"");
    // The empty test must come before front(), which needs at least one character.
    if (!path || path->empty() || path->front() != '/') Bad("path", "a text starting with \"/\"");
    script.path = *path;
    script.listener = Read<int>(json, "listener", "a listener number");
    // A missing "times" means one request, while an explicit 0 is kept as 0.
    script.times = Read<int>(json, "times", "a whole number (0: until a reset)").value_or(1);
    if (script.times < 0) Bad("times", "0 or more");
    script.status = Read<int>(json, "status", "an HTTP status");
    if (script.status && (*script.status < 100 || *script.status > 599)) Bad("status", "an HTTP status");
    script.code = Read<int>(json, "code", "an integer");
    script.info = Read<std::string>(json, "info", "a text");
    // Unlike the other members, a null here is kept: the optional then holds a JSON null, and
    // Answers() counts the script as replacing the answer.
    if (auto data = json.find("data"); data != json.end()) script.data = *data;
    script.traceId = Read<std::string>(json, "trace_id", "a text");
    script.delayMillis = Read<int>(json, "delay_ms", "a number of milliseconds").value_or(0);
    if (script.delayMillis < 0) Bad("delay_ms", "0 or more");
    script.drop = Read<bool>(json, "drop", "true or false").value_or(false);
    script.gwCode = Read<std::string>(json, "gw_code", "a text");
    script.logStatus = Read<int>(json, "log_status", "an integer");
    script.failEvery = Read<int>(json, "fail_every", "a whole number").value_or(0);
    if (script.failEvery < 0) Bad("fail_every", "0 or more");
    if (auto headers = json.find("headers"); headers != json.end() && !headers->is_null()) {
        if (!headers->is_object()) Bad("headers", "an object of header names and texts");
        for (const auto& [name, value] : headers->items()) {
            // A space, colon or line break in a name would break up the header line, so "X: 1" is
            // refused. Values may hold spaces and colons but no line breaks; an empty value
            // passes.
            const bool token = !name.empty() && name.find_first_of(" \t\r\n:") == std::string::npos;
            if (!token || !value.is_string() || value.get<std::string>().find_first_of("\r\n") != std::string::npos)
                Bad("headers", "an object of header names and texts");
            script.headers.emplace_back(name, value.get<std::string>());
        }
    }
    return script;
}

} // namespace App::DevServer
