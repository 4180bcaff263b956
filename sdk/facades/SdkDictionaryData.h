#pragma once
// A payload the Lua game fills for the platform: names to any value, kept in
// the order the names were first added (a name added again keeps its place).
// Facades hand the platform a copy taken at the call (GetRawData), so later
// edits by the script change nothing the platform holds. Main thread.

#include "sdk/core/EventPayload.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Marlo {

class SdkDictionaryData {
public:
    // A null key: System::ArgumentNullException, to the caller.
    void AddField(const std::optional<std::string>& key, nlohmann::ordered_json val);
    void AddIntField(const std::optional<std::string>& key, int32_t val);

    // Null while no field was added.
    std::optional<Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload> GetRawData() const;
    // "null" before the first field; else {key:text,...,} in first-added order.
    std::string ToString() const;

    // One value's text as the dictionary writes it: texts bare, null as
    // "null", flags as "True"/"False", numbers and structures as JSON.
    static std::string ValueText(const nlohmann::ordered_json& value);

private:
    std::optional<std::vector<std::pair<std::string, nlohmann::ordered_json>>> _rawData;
};

} // namespace Marlo
