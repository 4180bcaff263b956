#pragma once
// NetworkManager.NetworkEvent: an engine event with one integer argument,
// the device's internet reachability (0 not reachable, 1 through the
// carrier's data network, 2 through a local area network). Lua can make one
// and add listeners. Main thread only.

#include "kiln/engine/events/KilnEvent.h"

#include <cstdint>

namespace Manager {

class NetworkEvent : public KilnEngine::Events::KilnEvent<int32_t> {};

} // namespace Manager
