#pragma once
// A telemetry event payload: names to any JSON value (texts, numbers, flags,
// nested objects). The service contract's Dictionary<string,object>.

#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools {

using EventPayload = std::map<std::string, nlohmann::ordered_json>;

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools
