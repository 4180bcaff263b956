#pragma once
// The extra map of telemetry events that carry a failure: for an SDK error
// "code", "message", "subCode", "subMessage", "traceId" (absent texts as
// ""); for any other exception "message" only; without one, empty.

#include "sdk/core/EventPayload.h"

#include <exception>

namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools {

EventPayload ErrorDetails(const std::exception_ptr& error);

} // namespace Quillon::BrennSDK::Native::Server::Svimpl::Tools
