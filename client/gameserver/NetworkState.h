#pragma once
// Manager.NetworkState: the state of a record the game connection hands to
// the Lua receive callback (registered for Lua as constants).

#include <cstdint>

namespace Manager {

class NetworkState {
public:
    // Status record: the connection attempt succeeded.
    static constexpr int32_t Connected = 0;
    // Status record: the connection attempt failed or timed out.
    static constexpr int32_t Disconnected = 1;
    // A frame from the server (or from a replay).
    static constexpr int32_t Received = 2;
};

} // namespace Manager
