/*
 * Holds one event as the event logger fills it, together with the schema that maps its members to
 * JSON for the serializer.
 */
#pragma once
// One event of the "brenn_event" stream (JSON names are the field names).

#include "kiln/base/JsonConverter.h"
#include "kiln/base/JsonSchema.h"
#include "sdk/core/EventPayload.h"

#include <optional>
#include <string>
#include <tuple>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log {

// The members are optional, so a type, id or payload the caller left out stays distinct from an
// empty one.
struct EventBean {
    std::optional<std::string> event_time; // TimeTool::GetISOTimeString at the call
    std::optional<std::string> event_type;
    std::optional<std::string> event_id;
    std::optional<Tools::EventPayload> extra;
};

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Core::Log

template <>
struct System::Json::Schema<Quillon::BrennSDK::Native::Server::Svimpl::Core::Log::EventBean> {
    static constexpr const char* Name = "EventBean";
    static auto Fields() {
        using T = Quillon::BrennSDK::Native::Server::Svimpl::Core::Log::EventBean;
        // Each entry ties a JSON name to a member; a member added to the struct needs its own
        // entry here to take part in the JSON.
        return std::tuple{Field("event_time", &T::event_time), Field("event_type", &T::event_type),
                          Field("event_id", &T::event_id), Field("extra", &T::extra)};
    }
};
