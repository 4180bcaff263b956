#pragma once
// NetworkManager.SocketType: the transport the game connection makes.

#include <cstdint>

namespace Networking {

enum class SocketType : int32_t {
    LegacySocket = 0,      // TCP (Networking::SocketClient)
    WebSocket = 1,         // Networking::WebSocketClient
    WebSocketForWebGL = 2, // the browser WebSocket (Networking::WebSocketForWebGL)
};

// "LegacySocket", ... ; "" for a value outside the enumeration.
const char* SocketTypeName(SocketType type) noexcept;

} // namespace Networking
