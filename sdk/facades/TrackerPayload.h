#pragma once
// The JSON texts tracker facades read for the platform: an object, or a
// failure (System::FormatException) for anything else, malformed text
// included. Null counts as empty.

#include "sdk/core/EventPayload.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace Marlo::TrackerPayload {

bool IsEmpty(const std::optional<std::string>& text);

// The object's members as a payload dictionary.
Quillon::BrennSDK::Native::Server::Svimpl::Tools::EventPayload ReadDictionary(const std::string& text);

// The object itself, in text order.
nlohmann::ordered_json ReadObject(const std::string& text);

} // namespace Marlo::TrackerPayload
