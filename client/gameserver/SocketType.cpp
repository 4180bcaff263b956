/*
 * Maps each transport kind to a string literal, so the pointer stays valid and callers have
 * nothing to free.
 */
#include "client/gameserver/SocketType.h"

namespace Networking {

const char* SocketTypeName(SocketType type) noexcept {
    switch (type) {
    case SocketType::LegacySocket:
        return "LegacySocket";
    case SocketType::WebSocket:
        return "WebSocket";
    case SocketType::WebSocketForWebGL:
        return "WebSocketForWebGL";
    }
    return "";
}

} // namespace Networking
