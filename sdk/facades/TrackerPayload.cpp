/*
 * Parses tracker JSON and insists on an object at the top level. ReadDictionary builds on
 * ReadObject, so both reject the same input with the same exception type.
 */
#include "sdk/facades/TrackerPayload.h"

#include "kiln/base/Exceptions.h"
#include "kiln/base/JsonOrderedParse.h"

namespace Marlo::TrackerPayload {

bool IsEmpty(const std::optional<std::string>& text) { return !text || text->empty(); }

nlohmann::ordered_json ReadObject(const std::string& text) {
    nlohmann::ordered_json value;
    try {
        value = System::Json::ParseOrdered(text);
    } catch (const nlohmann::json::exception& error) {
        // Turns the JSON library's exceptions into FormatException, keeping their text, so callers
        // need to handle one type.
        throw System::FormatException(std::string("not JSON: ") + error.what());
    }
    // Valid JSON can still fail here: "[1]" and "null" are rejected, while "{}" passes as an empty
    // object.
    if (!value.is_object()) throw System::FormatException("not a JSON object");
    return value;
}

Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload ReadDictionary(const std::string& text) {
    Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload payload;
    // Throws before any member is copied, so no partly filled payload is returned.
    const nlohmann::ordered_json object = ReadObject(text);
    for (auto member = object.begin(); member != object.end(); ++member) payload[member.key()] = *member;
    return payload;
}

} // namespace Marlo::TrackerPayload
